/*
 * Sets the PC clock from a clock record and changes the record only after the setting has
 * succeeded. Both setters test the pc_time already in the record for midnight, so it must hold a
 * PC clock reading before the call.
 */
#include "base/pc_clock_set.hpp"

#include "base/clock_convert.hpp"
#include "base/pc_clock.hpp"

namespace morb {

bool near_midnight(const BrokenDownTime& t) {
  return (t.hour == 23 && t.minute >= 58) || (t.hour == 0 && t.minute <= 2);
}

BrokenDownTime time_to_set(const BrokenDownTime& work_time, const BrokenDownTime& pc_time) {
  if (work_time.year != 0) return work_time;
  BrokenDownTime t = pc_time;
  t.hour = work_time.hour;
  t.minute = work_time.minute;
  t.second = work_time.second;
  return t;
}

bool set_pc_clock_from_record(PcClock& pc_clock, ClockRecord& c) {
  if (near_midnight(c.pc_time)) return false;
  BrokenDownTime t = time_to_set(c.work_time, c.pc_time);
  // This must come before the setting: it carries second 60 into the next minute within t, while
  // set_date_time rejects fields out of range.
  const int32_t seconds = utc_to_seconds(t, 1);  // normalised
  if (!pc_clock.set_date_time(t.year + 1900, t.month + 1, t.day, t.hour, t.minute, t.second)) return false;
  c.work_seconds = seconds;
  // A kept clock was not moved, so this reading can still differ from work_seconds.
  pc_clock_now(pc_clock.clock(), c.pc_seconds, c.pc_time);
  return true;
}

bool set_pc_clock_exactly(PcClock& pc_clock, ClockRecord& c, int64_t utc_us) {
  if (near_midnight(c.pc_time)) return false;
  if (!pc_clock.set_exact(utc_us)) return false;
  const int64_t whole = floor_div(utc_us, 1000000);
  c.work_seconds = int32_t(whole);
  seconds_to_utc(c.work_seconds, c.work_time);
  // The reading right after the setting is the value set.
  c.pc_seconds = c.work_seconds;
  c.pc_time = c.work_time;
  return true;
}

}  // namespace morb
