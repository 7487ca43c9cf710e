#include "gps/nmea.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <variant>


namespace morb {

namespace {

// The text as C's formatted scan sees it: up to the first NUL, or the end of the
// buffer when there is none.
std::string_view scan_text(std::span<const char> text) {
  size_t n = 0;
  while (n < text.size() && text[n] != '\0') ++n;
  return {text.data(), n};
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int16_t saturate_16(int64_t v) {
  return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                     std::numeric_limits<int16_t>::max()));
}

// A real truncated toward zero into 16 bits; values beyond the range are held at
// its ends (the scan admits any number, and such a conversion must stay defined).
int16_t truncate_16(double v) {
  if (std::isnan(v)) return 0;
  return saturate_16(int64_t(std::clamp(v, -1e9, 1e9)));
}

// Where a conversion stores: %s reads into a scratch word that nobody needs.
struct Discard {};
using Target = std::variant<Discard, int16_t*, float*, char*>;

// One formatted scan of text with a template of the kinds the sentences need
// ("%s", "%d", "%Nd", "%f", "%c", blanks), with the rules of C's sscanf: each
// conversion but %c skips blanks first; a width counts the sign; a real has an
// optional sign, digits with an optional point and an optional exponent. Returns
// the number of items stored, -1 when the text ends before the first one.
// Deliberately narrower than the C library in two ways a receiver never needs:
// no "inf", "nan" or hexadecimal reals, and integers beyond 16 bits are held at
// the 16-bit limits instead of wrapping into a plausible value.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  int scan(std::string_view format, std::initializer_list<Target> targets) {
    auto target = targets.begin();
    int stored = 0;
    for (size_t f = 0; f < format.size(); ++f) {
      const char fc = format[f];
      if (is_space(fc)) {
        skip_space();
        continue;
      }
      if (fc != '%') {  // a literal character must match
        if (at_end()) return stored == 0 ? -1 : stored;
        if (s_[pos_] != fc) return stored;
        ++pos_;
        continue;
      }
      int width = 0;
      while (f + 1 < format.size() && is_digit(format[f + 1])) width = width * 10 + (format[++f] - '0');
      const char conversion = format[++f];
      if (conversion != 'c') skip_space();
      if (at_end()) return stored == 0 ? -1 : stored;
      bool ok = false;
      switch (conversion) {
        case 's': ok = word(); break;
        case 'd': ok = integer(width, *std::get<int16_t*>(*target)); break;
        case 'f': ok = real(*std::get<float*>(*target)); break;
        case 'c': *std::get<char*>(*target) = s_[pos_++]; ok = true; break;
      }
      if (!ok) return stored;
      ++target;
      ++stored;
    }
    return stored;
  }

 private:
  bool at_end() const { return pos_ >= s_.size(); }
  void skip_space() {
    while (!at_end() && is_space(s_[pos_])) ++pos_;
  }
  bool word() {
    while (!at_end() && !is_space(s_[pos_])) ++pos_;
    return true;
  }

  bool integer(int width, int16_t& out) {
    size_t limit = width > 0 ? std::min(s_.size(), pos_ + size_t(width)) : s_.size();
    bool negative = false;
    if (pos_ < limit && (s_[pos_] == '+' || s_[pos_] == '-')) negative = s_[pos_++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    for (; pos_ < limit && is_digit(s_[pos_]); ++pos_, ++digits)
      value = std::min<int64_t>(value * 10 + (s_[pos_] - '0'), int64_t(1) << 32);
    if (digits == 0) return false;
    out = saturate_16(negative ? -value : value);
    return true;
  }

  bool real(float& out) {
    const size_t start = pos_;
    if (!at_end() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
    size_t digits = skip_digits();
    if (!at_end() && s_[pos_] == '.') {
      ++pos_;
      digits += skip_digits();
    }
    if (digits == 0) return false;
    // The C library takes an exponent mark without digits with the number ("1e"
    // reads as 1 and is used up), and so do we.
    if (!at_end() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (!at_end() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      skip_digits();
    }
    out = parse_float(std::string(s_.substr(start, pos_ - start)));
    return true;
  }

  size_t skip_digits() {
    size_t n = 0;
    for (; !at_end() && is_digit(s_[pos_]); ++pos_) ++n;
    return n;
  }

  // The decimal point of the sentences never depends on the user's locale.
  static float parse_float(const std::string& number) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtof_l(number.c_str(), nullptr, c_locale);
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// Degrees and minutes of a raw ddmm.mmmm (or dddmm.mmmm) value, kept in the
// minutes field: degrees := raw / 100 truncated, minutes := the rest.
void split_degrees(int16_t& degrees, float& minutes) {
  degrees = truncate_16(double(minutes) * 0.01);
  minutes = minutes - 100.0f * float(degrees);
}

void split_position(PositionWork& p) {
  split_degrees(p.lat_degrees, p.lat_minutes);
  split_degrees(p.lon_degrees, p.lon_minutes);
  coordinate_from_parts(p);
}

}  // namespace

int16_t nmea_prepare(std::span<char> text) {
  int16_t count = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' || text[i] == '\0') {
      text[i] = '\0';
      return count;
    }
    if (text[i] == ',') {
      text[i] = ' ';
      if (count < std::numeric_limits<int16_t>::max()) ++count;
      if (i + 1 < text.size() && text[i + 1] == ',') return count;
    }
  }
  return count;
}

int16_t parse_gpzda(std::span<char> text, BrokenDownTime& t) {
  if (nmea_prepare(text) < 5) return kNmeaFailed;
  float seconds = 0;
  const int items = Scanner(scan_text(text)).scan(
      kZdaTemplate, {Discard{}, &t.hour, &t.minute, &seconds, &t.day, &t.month, &t.year});
  if (items >= 4) t.second = truncate_16(seconds);
  if (items != 7) return kNmeaFailed;
  t.month = int16_t(t.month - 1);
  t.year = int16_t(t.year - 1900);
  return kNmeaParsed;
}

int16_t parse_gpgga(std::span<char> text, BrokenDownTime& t, PositionWork& p, int16_t& fix,
                    int16_t& satellites) {
  const int16_t fields = nmea_prepare(text);
  if (fields < 9) return fields;
  float seconds = 0;
  const int items = Scanner(scan_text(text)).scan(
      kGgaTemplate, {Discard{}, &t.hour, &t.minute, &seconds, &p.lat_minutes, &p.lat_letter,
                     &p.lon_minutes, &p.lon_letter, &fix, &satellites});
  if (items < 10) return fields;
  t.second = truncate_16(seconds);
  split_position(p);
  return kNmeaParsed;
}

bool rmc_mode_usable(std::span<const char> text) {
  std::string_view s = scan_text(text);
  s = s.substr(0, s.find('*'));
  std::string_view field;
  for (int n = 0; n <= 13; ++n) {
    const size_t comma = s.find(',');
    field = s.substr(0, comma);
    if (n == 12 && !field.empty() && std::string_view("EMSN").find(field[0]) != std::string_view::npos)
      return false;
    if (n == 13 && field == "V") return false;
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return true;
}

std::string rmc_motion_filled(std::span<const char> text) {
  const std::string_view s = scan_text(text);
  std::string out;
  bool filled = false;
  size_t start = 0;
  for (int n = 0; start <= s.size(); ++n) {
    const size_t comma = std::min(s.find(',', start), s.size());
    const bool empty_motion = (n == 7 || n == 8) && comma == start && comma < s.size();
    out.append(s.substr(start, comma - start));
    if (empty_motion) {
      out += '0';
      filled = true;
    }
    if (comma < s.size()) out += ',';
    start = comma + 1;
  }
  return filled ? out : std::string();
}

int16_t parse_gprmc(std::span<char> text, BrokenDownTime& t, PositionWork& p, int16_t& fix) {
  const bool mode_usable = rmc_mode_usable(text);
  // A receiver at rest leaves speed and course empty; they are read as 0 from a copy.
  std::string filled = rmc_motion_filled(text);
  filled.push_back('\0');
  if (filled.size() > 1) text = std::span<char>(filled.data(), filled.size());
  const int16_t fields = nmea_prepare(text);
  if (fields < 9) return fields;
  float seconds = 0, speed = 0, course = 0;
  char status = ' ';
  const int items = Scanner(scan_text(text)).scan(
      kRmcTemplate, {Discard{}, &t.hour, &t.minute, &seconds, &status, &p.lat_minutes,
                     &p.lat_letter, &p.lon_minutes, &p.lon_letter, &speed, &course, &t.day,
                     &t.month, &t.year});
  if (items < 14) return fields;
  t.second = truncate_16(double(seconds) + 0.5);
  split_position(p);
  fix = status == 'A' && mode_usable ? 1 : 0;
  t.month = int16_t(t.month - 1);
  if (t.year < 80) t.year = int16_t(t.year + 100);  // 80-99 are 1980-1999, 00-79 2000-2079
  return kNmeaParsed;
}

}  // namespace morb
