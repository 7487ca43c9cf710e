#pragma once
// The PC clock reading and the conversions between second counts and broken-down
// GMT. Everything is plain UTC: no time zone and no daylight rule, whatever TZ is.
#include <cstdint>

namespace morb {

class Clock;

// A broken-down UTC date and time: nine 16-bit fields in this order.
struct BrokenDownTime {
  int16_t second = 0;    // 0-59
  int16_t minute = 0;    // 0-59
  int16_t hour = 0;      // 0-23
  int16_t day = 0;       // day of the month, 1-31
  int16_t month = 0;     // 0-11, 0 = January
  int16_t year = 0;      // years since 1900 (102 = 2002); 0 in work_time: a time of day only
  int16_t week_day = 0;  // 0 = Sunday
  int16_t year_day = 0;  // 0-365
  int16_t daylight = 0;  // always 0

  bool operator==(const BrokenDownTime&) const = default;
};

// Seconds are 32-bit signed counts since 1970-01-01 00:00:00 UTC.
struct ClockRecord {
  int32_t pc_seconds = 0;    // PC clock reading
  int32_t work_seconds = 0;  // the time the PC clock is to be set from, or was last set to
  BrokenDownTime pc_time;    // PC clock reading; the ZDA parser writes the receiver's time here
  BrokenDownTime work_time;  // clock-work value, also the date-time work record
};

// Days from 1970-01-01 to a proleptic Gregorian date (month 1-12; any day, also
// beyond the month, counts on from the first).
int64_t days_from_civil(int64_t year, int64_t month, int64_t day);
// Division rounded toward minus infinity (a time before 1970 falls in its own second).
int64_t floor_div(int64_t n, int64_t d);

// seconds and time := the PC clock, whole seconds, broken down as UTC.
void pc_clock_now(Clock& clock, int32_t& seconds, BrokenDownTime& time);

// time := broken-down UTC of seconds, with day of week and day of year.
void seconds_to_utc(int32_t seconds, BrokenDownTime& time);

// The seconds of a broken-down UTC time. Fields out of their range (also negative
// ones) carry into the larger fields: second 60 is the next minute, month 12 is
// January of the next year, day 32 of January is 1 February. time is rewritten with
// the normalised fields, its day of week and day of year. refresh nonzero rewrites
// it once more from the result; both leave the same values. A time beyond the
// 32-bit range (before 1901-12-13 20:45:52 or after 2038-01-19 03:14:07) gives -1,
// as a C time conversion does, with time still normalised.
int32_t utc_to_seconds(BrokenDownTime& time, int16_t refresh);

}  // namespace morb
