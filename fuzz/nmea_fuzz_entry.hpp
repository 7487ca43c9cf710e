#pragma once
// The NMEA parsers' fuzz entry, shared by the libFuzzer targets and the normal test
// that replays their seeds and the receiver logs. Beyond "no fault", each input is
// checked against the C library's own sscanf with the same template on the same
// prepared text: the number of items, every value stored and the result must agree.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gps/nmea.hpp"

namespace morb::fuzz {

enum class Nmea { kZda, kGga, kRmc };

// What a parser leaves, starting from records of marked values so that what it
// leaves untouched shows as well as what it stores.
struct NmeaOutcome {
  int16_t result = 99;
  BrokenDownTime time{51, 52, 53, 54, 55, 56, 5, 57, 0};
  PositionWork position{91, 92, 93, '?', 94, 95, 96, '!', 97, 98};
  int16_t fix = 77;
  int16_t satellites = 78;
};

inline NmeaOutcome run_nmea(Nmea which, std::span<char> text) {
  NmeaOutcome o;
  if (which == Nmea::kZda) o.result = parse_gpzda(text, o.time);
  if (which == Nmea::kGga) o.result = parse_gpgga(text, o.time, o.position, o.fix, o.satellites);
  if (which == Nmea::kRmc) o.result = parse_gprmc(text, o.time, o.position, o.fix);
  return o;
}

namespace detail {

inline int16_t clamp_16(double v) {
  if (std::isnan(v)) return 0;
  return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// Texts where we differ from the C library on purpose: its "inf", "nan" and hex
// reals, and integers long enough to wrap in its 32-bit int.
inline bool outside_the_oracle(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos ||
      lower.find("0x") != std::string::npos)
    return true;
  int run = 0;
  for (char c : s) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run >= 10) return true;
  }
  return false;
}

inline void split(int16_t& degrees, float& minutes) {
  degrees = clamp_16(std::trunc(double(minutes) * 0.01));
  minutes = minutes - 100.0f * float(degrees);
}

// The parser's steps again, with sscanf doing the scan.
inline NmeaOutcome reference(Nmea which, std::string bytes) {
  NmeaOutcome o;
  const bool mode_usable = rmc_mode_usable(std::span<const char>(bytes.data(), bytes.size()));
  if (which == Nmea::kRmc) {
    const std::string filled = rmc_motion_filled(std::span<const char>(bytes.data(), bytes.size()));
    if (!filled.empty()) bytes = filled;
  }
  const int16_t count = nmea_prepare(std::span<char>(bytes.data(), bytes.size()));
  const std::string text(bytes.c_str());  // up to the first NUL (std::string keeps one after the end)
  std::vector<char> word(text.size() + 1);
  BrokenDownTime& t = o.time;
  PositionWork& p = o.position;
  int h = t.hour, mi = t.minute, d = t.day, mo = t.month, y = t.year;
  int fix = o.fix, sats = o.satellites;
  float sec = 0, speed = 0, course = 0;
  char status = ' ';
  auto store_time = [&] {
    t.hour = clamp_16(h), t.minute = clamp_16(mi), t.day = clamp_16(d);
    t.month = clamp_16(mo), t.year = clamp_16(y);
  };
  if (which == Nmea::kZda) {
    if (count < 5) return o.result = kNmeaFailed, o;
    const int n = std::sscanf(text.c_str(), kZdaTemplate, word.data(), &h, &mi, &sec, &d, &mo, &y);
    store_time();
    if (n >= 4) t.second = clamp_16(std::trunc(double(sec)));
    o.result = kNmeaFailed;
    if (n == 7) t.month = int16_t(t.month - 1), t.year = int16_t(t.year - 1900), o.result = kNmeaParsed;
    return o;
  }
  o.result = count;
  if (count < 9) return o;
  int n = 0;
  if (which == Nmea::kGga) {
    n = std::sscanf(text.c_str(), kGgaTemplate, word.data(), &h, &mi, &sec, &p.lat_minutes,
                    &p.lat_letter, &p.lon_minutes, &p.lon_letter, &fix, &sats);
    o.fix = clamp_16(fix), o.satellites = clamp_16(sats);
  } else {
    n = std::sscanf(text.c_str(), kRmcTemplate, word.data(), &h, &mi, &sec, &status, &p.lat_minutes,
                    &p.lat_letter, &p.lon_minutes, &p.lon_letter, &speed, &course, &d, &mo, &y);
  }
  store_time();
  if (n < (which == Nmea::kGga ? 10 : 14)) return o;
  split(p.lat_degrees, p.lat_minutes);
  split(p.lon_degrees, p.lon_minutes);
  coordinate_from_parts(p);
  o.result = kNmeaParsed;
  if (which == Nmea::kGga) {
    t.second = clamp_16(std::trunc(double(sec)));
  } else {
    t.second = clamp_16(std::trunc(double(sec) + 0.5));
    o.fix = status == 'A' && mode_usable ? 1 : 0;
    t.month = int16_t(t.month - 1);
    if (t.year < 80) t.year = int16_t(t.year + 100);
  }
  return o;
}

inline bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

inline bool same(const NmeaOutcome& a, const NmeaOutcome& b) {
  const PositionWork &p = a.position, &q = b.position;
  return a.result == b.result && a.time == b.time && a.fix == b.fix && a.satellites == b.satellites &&
         p.lat_degrees == q.lat_degrees && same(p.lat_minutes, q.lat_minutes) &&
         p.lat_letter == q.lat_letter && p.lon_degrees == q.lon_degrees &&
         same(p.lon_minutes, q.lon_minutes) && p.lon_letter == q.lon_letter &&
         same(p.latitude, q.latitude) && same(p.longitude, q.longitude);
}

}  // namespace detail

// Empty when the parser agrees with the C library on these bytes (or the bytes
// lie where we differ from it on purpose), else what differs.
inline std::string nmea_disagreement(Nmea which, std::string_view bytes) {
  std::vector<char> exact(bytes.begin(), bytes.end());  // no room past the input
  const NmeaOutcome got = run_nmea(which, std::span<char>(exact.data(), exact.size()));
  std::string prepared(bytes);
  nmea_prepare(std::span<char>(prepared.data(), prepared.size()));
  if (detail::outside_the_oracle(prepared.c_str())) return {};
  const NmeaOutcome want = detail::reference(which, std::string(bytes));
  if (detail::same(got, want)) return {};
  char line[200];
  std::snprintf(line, sizeof line, "result %d (C library %d), time %d:%d:%d %d/%d/%d (%d:%d:%d %d/%d/%d)",
                got.result, want.result, got.time.hour, got.time.minute, got.time.second, got.time.day,
                got.time.month, got.time.year, want.time.hour, want.time.minute, want.time.second,
                want.time.day, want.time.month, want.time.year);
  return line;
}

// One input as it comes and as the 82-character sentence buffer it would be read
// into: empty when both agree with the C library, else what differs.
inline std::string nmea_check(Nmea which, const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::string_view b : {bytes, bytes.substr(0, kGpsSentenceLength)}) {
    const std::string d = nmea_disagreement(which, b);
    if (!d.empty()) return d;
  }
  return {};
}

// The fuzz entry: a disagreement ends the run as a crash.
inline void nmea_fuzz_one(Nmea which, const uint8_t* data, size_t size) {
  const std::string d = nmea_check(which, data, size);
  if (!d.empty()) {
    std::fprintf(stderr, "NMEA parser and C library disagree: %s\n", d.c_str());
    std::abort();
  }
}

}  // namespace morb::fuzz
