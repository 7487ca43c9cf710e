#include "gps/receiver_nmea.hpp"

#include <span>
#include <string_view>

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

}  // namespace

GpsFix NmeaReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  const GpsConfig& g = link.config;
  GpsSentence sentence{};
  const std::span<char> text(sentence.data(), sentence.size());
  int16_t count = 0;
  int16_t parsed = kNotParsed;
  fix.time = fix.calendar;
  if (name_says(g, 10, "RMC")) {
    gps_read_sentence(link, "GPRMC", sentence, count, mode);
    if (count > 0) {
      parse_gprmc(text, fix.time, fix.position, fix.quality, parsed);
      if (parsed == kNmeaParsed) fix.seconds = utc_to_seconds(fix.time, 0);
    }
  } else {
    // The time of day on the PC date (or, below, the ZDA date).
    gps_read_sentence(link, "GPGGA", sentence, count, mode);
    if (count > 0) {
      parse_gpgga(text, fix.time, fix.position, fix.quality, fix.satellites, parsed);
      if (parsed == kNmeaParsed) fix.seconds = utc_to_seconds(fix.time, 0);
    }
    fix.time.year = 0;
  }
  if (count <= 0 || parsed != kNmeaParsed) fix.quality = 0;

  if (g.gps_kind == 1 || g.gps_kind == 2 || name_says(g, 16, "ZDA")) {
    parsed = kNotParsed;
    gps_read_sentence(link, "GPZDA", sentence, count, mode);
    if (count > 0) {
      parse_gpzda(text, fix.calendar, parsed);
      if (parsed == kNmeaParsed) fix.seconds = utc_to_seconds(fix.calendar, 0);
    }
  }
  status = status_of(count);
  if (count > 0 && parsed == kNmeaParsed) {
    fix.receiver_time = fix.seconds;
    status = Status::kOk;
  }
  return fix;
}

}  // namespace morb
