#include "base/clock_convert.hpp"

#include <limits>

#include "devices/clock.hpp"

namespace morb {

int64_t floor_div(int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The remainder of floor division (0 <= r < d), for fields below their range.
int64_t floor_mod(int64_t n, int64_t d) { return n - floor_div(n, d) * d; }

// The civil date of a day count since 1970-01-01 (the reverse of days_from_civil).
struct CivilDate {
  int64_t year, month, day;  // month 1-12
};

CivilDate civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = floor_div(days, 146097);
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {year_of_era + era * 400 + (month <= 2), month, day};
}

// The broken-down form of any second count (64-bit, so that a normalised time
// outside the 32-bit range still has its fields).
void fill_utc(int64_t seconds, BrokenDownTime& time) {
  const int64_t days = floor_div(seconds, kSecondsPerDay);
  const int64_t of_day = seconds - days * kSecondsPerDay;
  const CivilDate date = civil_from_days(days);
  time.second = int16_t(of_day % 60);
  time.minute = int16_t(of_day / 60 % 60);
  time.hour = int16_t(of_day / 3600);
  time.day = int16_t(date.day);
  time.month = int16_t(date.month - 1);
  time.year = int16_t(date.year - 1900);
  time.week_day = int16_t(floor_mod(days + 4, 7));  // 1970-01-01 was a Thursday
  time.year_day = int16_t(days - days_from_civil(date.year, 1, 1));
  time.daylight = 0;
}

bool fits_32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// Civil-date arithmetic of our own, so that no time zone ever enters.
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = floor_div(year, 400);
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void pc_clock_now(Clock& clock, int32_t& seconds, BrokenDownTime& time) {
  const int64_t now = floor_div(clock.utc_us(), 1000000);
  seconds = int32_t(now);  // the 32-bit count of the records (it wraps in 2038)
  seconds_to_utc(seconds, time);
}

void seconds_to_utc(int32_t seconds, BrokenDownTime& time) { fill_utc(seconds, time); }

int32_t utc_to_seconds(BrokenDownTime& time, int16_t refresh) {
  // Months carry into years first, so that the day is counted in the right month;
  // the day and the time of day then simply add up.
  const int64_t months = int64_t(time.year) * 12 + time.month;
  const int64_t days = days_from_civil(1900 + floor_div(months, 12), floor_mod(months, 12) + 1, 1) +
                       time.day - 1;
  const int64_t seconds = days * kSecondsPerDay + int64_t(time.hour) * 3600 +
                          int64_t(time.minute) * 60 + time.second;
  fill_utc(seconds, time);
  if (!fits_32(seconds)) return -1;
  if (refresh != 0) seconds_to_utc(int32_t(seconds), time);
  return int32_t(seconds);
}

}  // namespace morb
