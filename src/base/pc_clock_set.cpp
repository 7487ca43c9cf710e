#include "base/pc_clock_set.hpp"

#include <algorithm>
#include <string>

#include "program/morb.hpp"
#include "base/pc_clock.hpp"
#include "console/prompts.hpp"
#include "console/console_line.hpp"
#include "goes/gps_clock_link.hpp"
#include "base/clock_convert.hpp"

namespace morb {

namespace {

bool near_midnight(const BrokenDownTime& t) {
  return (t.hour == 23 && t.minute >= 58) || (t.hour == 0 && t.minute <= 2);
}

}  // namespace

bool set_clock_from_transmitter(Morb& m) {
  ClockRecord& c = m.clock_record;
  if (near_midnight(c.pc_time)) return false;
  BrokenDownTime t = c.pc_time;
  if (c.work_time.year != 0) {
    t = c.work_time;
  } else {
    t.hour = c.work_time.hour;
    t.minute = c.work_time.minute;
    t.second = c.work_time.second;
  }
  const int32_t seconds = utc_to_seconds(t, 1);  // normalised
  if (!set_pc_time(m, t.hour, t.minute, t.second)) return false;
  set_pc_date(m, t.year + 1900, t.month + 1, t.day);
  c.work_seconds = seconds;
  pc_clock_now(m, c.pc_seconds, c.pc_time);
  return true;
}

int16_t transmitter_clock_difference(const BrokenDownTime& pc_time, int32_t transmitter_hhmmss) {
  constexpr int32_t kDay = 86400;
  const int32_t pc = pc_time.hour * 3600 + pc_time.minute * 60 + pc_time.second;
  const int32_t tx = transmitter_hhmmss / 10000 * 3600 + transmitter_hhmmss / 100 % 100 * 60 +
                     transmitter_hhmmss % 100;
  int32_t d = ((pc - tx) % kDay + kDay) % kDay;
  if (d > kDay / 2) d -= kDay;
  return int16_t(std::clamp(d, -32767, 32767));
}

bool transmitter_may_set_clock(const Morb& m) {
  return !m.system.gps_enabled() || m.gps_clock == nullptr || !m.gps_clock->took_time(m);
}

void adopt_transmitter_clock(Morb& m) {
  if (set_clock_from_transmitter(m))
    console_line(m, " Setting PC clock from " + std::string(trim_right(m.goes.name)) + " clock.");
}

}  // namespace morb
