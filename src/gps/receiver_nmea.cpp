#include "gps/receiver_nmea.hpp"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "gps/clock_judgement.hpp"
#include "gps/gps_reading.hpp"
#include "gps/nmea.hpp"

namespace morb {

namespace {

constexpr int16_t kNotParsed = 1;

// Characters from..from+2 (1-based) of the receiver name.
bool name_says(const GpsConfig& g, size_t from, std::string_view word) {
  const std::string& name = g.gps_name;
  return name.size() >= from - 1 + word.size() && name.compare(from - 1, word.size(), word) == 0;
}

std::string hhmmss(int64_t seconds) {
  const int64_t of_day = ((seconds % 86400) + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(of_day / 3600), int(of_day / 60 % 60),
                int(of_day % 60));
  return text;
}

// Why a wanted sentence gave no time: it did not come, or it could not be read.
std::vector<std::string> missing(std::string_view type, int16_t count, const std::string& seen) {
  if (count > 0) return {"PC clock not set: a " + std::string(type) + " sentence could not be read."};
  if (count == kLineTimeout) return {"PC clock not set: no " + std::string(type) + " sentence came, the receiver fell silent."};
  return {"PC clock not set: no " + std::string(type) + " sentence among the 10 read.",
          "Seen: " + (seen.empty() ? std::string("no sentence") : seen)};
}

}  // namespace

GpsFix NmeaReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  const GpsConfig& g = link.config;
  GpsSentence sentence{};
  const std::span<char> text(sentence.data(), sentence.size());
  int16_t parsed = kNotParsed;
  std::string seen;
  const bool rmc = name_says(g, 10, "RMC");
  const std::string_view first = rmc ? "RMC" : "GGA";
  fix.time = fix.calendar;
  LineResult count = gps_read_sentence(link, first, sentence, mode, &seen);
  if (count == kLineEscape) {  // ESC ends the reading at once
    status = kGpsEscape;
    return fix;
  }
  if (count > 0) {
    parsed = rmc ? parse_gprmc(text, fix.time, fix.position, fix.quality)
                 : parse_gpgga(text, fix.time, fix.position, fix.quality, fix.satellites);
    if (parsed == kNmeaParsed) fix.seconds = utc_to_seconds(fix.time, 0);
  }
  // GGA gives the time of day on the PC date (or, below, the ZDA date).
  if (!rmc) fix.time.year = 0;
  const bool first_read = count > 0 && parsed == kNmeaParsed;
  if (!first_read) {
    fix.quality = 0;
    fix.trouble = missing(first, count, seen);
  }

  if (g.gps_kind == 1 || g.gps_kind == 2 || name_says(g, 16, "ZDA")) {
    parsed = kNotParsed;
    seen.clear();
    count = gps_read_sentence(link, "ZDA", sentence, mode, &seen);
    if (count > 0) {
      parsed = parse_gpzda(text, fix.calendar);
      if (parsed == kNmeaParsed) fix.seconds = utc_to_seconds(fix.calendar, 0);
    }
    if (count != kLineTimeout && count != kLineEscape && parsed != kNmeaParsed && fix.trouble.empty())
      fix.trouble = missing("ZDA", count, seen);
    // What is set must be what is judged: the two times of one reading agree.
    if (first_read && parsed == kNmeaParsed) {
      const int64_t set = seconds_to_set(fix.time, fix.calendar);
      const int64_t apart = rmc ? set - fix.seconds : time_of_day_difference(set, fix.seconds);
      if (apart < -kAgreeWithinS || apart > kAgreeWithinS) {
        fix.trouble = {"PC clock not set: the " + std::string(first) + " and ZDA times of one reading disagree.",
                       std::string(first) + " " + hhmmss(set) + "  ZDA " + hhmmss(fix.seconds) +
                           "  difference " + std::to_string(apart) + " s"};
        fix.time_read = false;
      }
    }
  }
  status = status_of(count);
  if (count > 0 && parsed == kNmeaParsed) {
    fix.receiver_time = fix.seconds;
    status = Status::kOk;
  }
  if (!fix.trouble.empty()) fix.time_read = false;
  return fix;
}

}  // namespace morb
