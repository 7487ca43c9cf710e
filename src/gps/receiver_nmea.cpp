#include "gps/receiver_nmea.hpp"

#include <span>
#include <string_view>

#include "program/morb.hpp"
#include "gps/gps_reading.hpp"
#include "gps/nmea.hpp"

namespace morb {

namespace {

constexpr int16_t kNotParsed = 1;

// Characters from..from+2 (1-based) of the receiver name.
bool name_says(const Morb& m, size_t from, std::string_view word) {
  const std::string& name = m.gps.gps_name;
  return name.size() >= from - 1 + word.size() && name.compare(from - 1, word.size(), word) == 0;
}

}  // namespace

bool NmeaReceiver::read_time(Morb& m, int16_t mode, int16_t& status) const {
  ClockRecord& c = m.clock_record;
  const std::span<char> text(m.gps_sentence.data(), m.gps_sentence.size());
  c.work_time = c.pc_time;
  m.gps_parse_result = kNotParsed;
  if (name_says(m, 10, "RMC")) {
    gps_read_sentence(m, "GPRMC", m.gps_sentence, status, mode);
    if (status > 0) {
      parse_gprmc(m, text, m.gps_parse_result);
      if (m.gps_parse_result == kNmeaParsed) c.work_seconds = utc_to_seconds(c.work_time, 0);
    }
  } else {
    // The time of day on the PC date (or, below, the ZDA date).
    gps_read_sentence(m, "GPGGA", m.gps_sentence, status, mode);
    if (status > 0) {
      parse_gpgga(m, text, m.gps_parse_result);
      if (m.gps_parse_result == kNmeaParsed) c.work_seconds = utc_to_seconds(c.work_time, 0);
    }
    c.work_time.year = 0;
  }
  if (status <= 0 || m.gps_parse_result != kNmeaParsed) m.gps_fix = 0;

  if (m.gps.gps_kind == 1 || m.gps.gps_kind == 2 || name_says(m, 16, "ZDA")) {
    m.gps_parse_result = kNotParsed;
    gps_read_sentence(m, "GPZDA", m.gps_sentence, status, mode);
    if (status > 0) {
      parse_gpzda(m, text, m.gps_parse_result);
      if (m.gps_parse_result == kNmeaParsed) c.work_seconds = utc_to_seconds(c.pc_time, 0);
    }
  }
  if (status > 0 && m.gps_parse_result == kNmeaParsed) {
    m.gps_last_time = c.work_seconds;
    status = 0;
  }
  return true;
}

}  // namespace morb
