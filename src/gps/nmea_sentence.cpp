#include "gps/nmea_sentence.hpp"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace morb {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A whole number of exactly the digits given (no sign, no blank).
bool read_digits(std::string_view text, int32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// A decimal number as receivers write them ("4807.038"); the point never
// depends on the user's locale.
bool read_decimal(std::string_view text, float& value) {
  if (text.empty() || text.size() > 20) return false;
  size_t digits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
    } else if (!(c == '.' || ((c == '-' || c == '+') && i == 0))) {
      return false;
    }
  }
  if (digits == 0) return false;
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  value = strtof_l(std::string(text).c_str(), nullptr, c_locale);
  return std::isfinite(value);
}

// Degrees and minutes of a raw ddmm.mmmm (or dddmm.mmmm) value: degrees := raw /
// 100 truncated, minutes := the rest, as the reports have always taken them.
void split_degrees(float raw, int16_t& degrees, float& minutes) {
  degrees = int16_t(std::trunc(double(raw) * 0.01));
  minutes = raw - 100.0f * float(degrees);
}

// The position of fields lat, lat + 1 (N/S), lat + 2, lat + 3 (E/W).
bool read_position(const NmeaFields& s, size_t lat, PositionWork& p) {
  float lat_raw = 0, lon_raw = 0;
  const std::string_view ns = s.at(lat + 1), ew = s.at(lat + 3);
  if (!read_decimal(s.at(lat), lat_raw) || !read_decimal(s.at(lat + 2), lon_raw)) return false;
  if (ns.size() != 1 || (ns[0] != 'N' && ns[0] != 'S') || ew.size() != 1 || (ew[0] != 'E' && ew[0] != 'W'))
    return false;
  if (std::fabs(lat_raw) > 9000.0f || std::fabs(lon_raw) > 18000.0f) return false;
  split_degrees(lat_raw, p.lat_degrees, p.lat_minutes);
  split_degrees(lon_raw, p.lon_degrees, p.lon_minutes);
  p.lat_letter = ns[0];
  p.lon_letter = ew[0];
  coordinate_from_parts(p);
  return true;
}

// A mode indicator that names a satellite fix: autonomous, differential, precise,
// RTK float and fixed. N (not valid), E (dead reckoning), M (manual) and S
// (simulator) give no fix.
bool satellite_mode(char mode) { return std::string_view("ADPRF").find(mode) != std::string_view::npos; }

void read_rmc(const NmeaFields& s, NmeaReading& r) {
  const std::string_view status = s.at(2), mode = s.at(12);
  // Field 13, the navigational status of newer receivers, says nothing of the fix
  // itself: many always send "V" (not provided).
  const bool usable = status == "A" && (mode.empty() || satellite_mode(mode[0]));
  r.fix = usable ? FixSays::kUsable : FixSays::kNone;
  r.quality = usable ? 1 : 0;
  r.has_position = read_position(s, 3, r.position);
  int32_t ddmmyy = 0;
  const bool digits = s.at(9).size() == 6 && read_digits(s.at(9), ddmmyy);
  const int day = ddmmyy / 10000, month = ddmmyy / 100 % 100, yy = ddmmyy % 100;
  if (digits && day >= 1 && day <= 31 && month >= 1 && month <= 12) {
    r.date = {int16_t(yy < 80 ? 2000 + yy : 1900 + yy), int16_t(month), int16_t(day)};
    r.has_date = true;
  } else if (usable) {
    r.unreadable = true;  // a fix without its date
  }
}

// GGA and GNS: satellites in field 7, the position from field 2.
void read_satellites_and_position(const NmeaFields& s, NmeaReading& r) {
  int32_t satellites = 0;
  if (read_digits(s.at(7), satellites) && satellites < 1000) {
    r.has_satellites = true;
    r.satellites = int16_t(satellites);
  }
  r.has_position = read_position(s, 2, r.position);
}

void read_gga(const NmeaFields& s, NmeaReading& r) {
  int32_t quality = 0;
  // 0 invalid, 1 GPS, 2 differential, 3 PPS, 4 RTK fixed, 5 RTK float; 6 dead
  // reckoning, 7 manual and 8 simulation are no fix.
  const bool read = read_digits(s.at(6), quality);
  const bool usable = read && quality >= 1 && quality <= 5;
  r.fix = usable ? FixSays::kUsable : FixSays::kNone;
  r.quality = usable ? int16_t(quality) : 0;
  read_satellites_and_position(s, r);
}

void read_gns(const NmeaFields& s, NmeaReading& r) {
  // One mode character for each satellite system.
  bool usable = false;
  for (char m : s.at(6)) usable = usable || satellite_mode(m);
  r.fix = usable ? FixSays::kUsable : FixSays::kNone;
  r.quality = usable ? 1 : 0;
  read_satellites_and_position(s, r);
}

void read_zda(const NmeaFields& s, NmeaReading& r) {
  int32_t day = 0, month = 0, year = 0;
  if (read_digits(s.at(2), day) && read_digits(s.at(3), month) && s.at(4).size() == 4 &&
      read_digits(s.at(4), year) && day >= 1 && day <= 31 && month >= 1 && month <= 12) {
    r.date = {int16_t(year), int16_t(month), int16_t(day)};
    r.has_date = true;
  } else {
    r.unreadable = true;
  }
}

}  // namespace

SentenceCheck split_sentence(std::string_view line, NmeaFields& out) {
  out = NmeaFields{};
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\0'))
    line.remove_suffix(1);
  if (line.size() >= 2 && line[0] == '$' && line[1] == '$') line.remove_prefix(1);
  if (line.empty() || line[0] != '$') return SentenceCheck::kNotSentence;
  std::string_view body = line.substr(1);
  out.name = body.substr(0, std::min(body.find(','), body.find('*')));
  SentenceCheck check = SentenceCheck::kUnchecked;
  if (const size_t star = body.rfind('*'); star != std::string_view::npos) {
    const std::string_view sum = body.substr(star + 1);
    unsigned computed = 0;
    for (char c : body.substr(0, star)) computed ^= static_cast<unsigned char>(c);
    if (sum.size() != 2 || hex_value(sum[0]) < 0 || hex_value(sum[1]) < 0 ||
        unsigned(hex_value(sum[0]) * 16 + hex_value(sum[1])) != computed)
      return SentenceCheck::kBadChecksum;
    check = SentenceCheck::kGood;
    body = body.substr(0, star);
  }
  size_t start = 0;
  while (out.count < kNmeaMaxFields) {
    const size_t comma = body.find(',', start);
    out.field[out.count++] = body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  const std::string_view address = out.field[0];
  out.name = address;
  if (!address.empty() && address[0] == 'P') return SentenceCheck::kProprietary;
  if (address.size() != 5) return SentenceCheck::kNotSentence;
  for (char c : address)
    if (!is_capital(c)) return SentenceCheck::kNotSentence;
  out.talker = address.substr(0, 2);
  out.type = address.substr(2);
  return check;
}

bool read_time_of_day(std::string_view text, int32_t& second_of_day, int32_t& micros) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  int32_t hhmmss = 0;
  if (whole.size() != 6 || !read_digits(whole, hhmmss)) return false;
  const int h = hhmmss / 10000, m = hhmmss / 100 % 100, s = hhmmss % 100;
  if (h > 23 || m > 59 || s > 60) return false;
  micros = 0;
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    int32_t scale = 100000;
    for (char c : fraction) {
      if (!is_digit(c)) return false;
      micros += (c - '0') * scale;
      scale /= 10;
    }
  }
  second_of_day = (h * 60 + m) * 60 + s;
  return true;
}

NmeaReading read_sentence_fields(const NmeaFields& s) {
  NmeaReading r;
  size_t time_field = 1;
  if (s.type == "GLL") time_field = 5;
  else if (s.type != "RMC" && s.type != "GGA" && s.type != "GNS" && s.type != "ZDA") return r;
  r.has_time = read_time_of_day(s.at(time_field), r.second_of_day, r.micros);
  if (s.type == "RMC") read_rmc(s, r);
  else if (s.type == "GGA") read_gga(s, r);
  else if (s.type == "GNS") read_gns(s, r);
  else if (s.type == "ZDA") read_zda(s, r);
  // A time is what groups a sentence with the others of its second: without one
  // (a receiver still searching sends empty fields) it says nothing.
  if (!r.has_time) {
    const bool wanted_time = !s.at(time_field).empty();
    r = NmeaReading{};
    r.unreadable = wanted_time;
  }
  return r;
}

}  // namespace morb
