/*
 * Turns dates and times into microseconds since 1970 and sets the PC clock with them. The setters
 * check their ranges first and end in set_utc, which either hands a difference to kept_ or sets
 * clock_ and passes a refusal on. A value out of range returns false without reaching either
 * callback. set_time and set_date read the clock to keep the half they do not change.
 */
#include "base/pc_clock.hpp"

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "devices/clock.hpp"
#include "base/clock_convert.hpp"

namespace morb {

namespace {

constexpr int64_t kUsPerDay = int64_t(86400) * 1000000;

}  // namespace

bool PcClock::set_utc(int64_t utc_us) {
  // A clock at 12:00:00 asked to be 12:00:05 hands over 5000000: positive means the clock is
  // behind.
  if (kept_) {
    kept_(utc_us - clock_.utc_us());
    return true;
  }
  if (clock_.set_utc(utc_us)) return true;
  if (refused_) refused_(clock_.error_text());
  return false;
}

bool valid_pc_date(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // DOS keeps dates from 1980 to 2099.
  if (y < 1980 || y > 2099 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool PcClock::set_time(int hours, int minutes, int seconds) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
    return false;
  // Rounding down gives the start of the current UTC day, also for a clock before 1970.
  const int64_t day = floor_div(clock_.utc_us(), kUsPerDay);
  return set_utc(day * kUsPerDay + ((hours * 60 + minutes) * 60 + seconds) * int64_t(1000000));
}

bool PcClock::set_date_time(int year, int month, int day, int hours, int minutes, int seconds) {
  // A kept clock never moves, so two separate settings would report two partial differences; it
  // takes the single combined value below instead.
  if (!kept_) {
    if (!set_time(hours, minutes, seconds)) return false;
    set_date(year, month, day);
    return true;
  }
  if (!valid_pc_date(year, month, day) || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 ||
      seconds > 59)
    return false;
  return set_utc(days_from_civil(year, month, day) * kUsPerDay +
                 ((hours * 60 + minutes) * 60 + seconds) * int64_t(1000000));
}

std::string kept_clock_text(int64_t d) {
  const double s = double(std::llabs(d)) / 1e6;
  // Less than 50 ms would round to 0.0 s in the text, so it counts as agreement.
  if (std::llabs(d) < 50'000) return " PC clock kept by its daemon, not set: it agrees with the time read";
  const char* side = d > 0 ? "behind" : "ahead of";
  if (std::llabs(d) > kKeptClockWarningUs)
    return fmt::format(" WARNING: PC clock {:.1f} s {} the time read, not set (time daemon)", s, side);
  return fmt::format(" PC clock kept by its daemon, not set: {:.1f} s {} the time read", s, side);
}

// The upper bound is the first instant of 2100 and is excluded, so the last microsecond of 2099 is
// still accepted.
bool PcClock::set_exact(int64_t utc_us) {
  // DOS keeps dates from 1980 to 2099.
  if (utc_us < days_from_civil(1980, 1, 1) * kUsPerDay || utc_us >= days_from_civil(2100, 1, 1) * kUsPerDay)
    return false;
  return set_utc(utc_us);
}

bool PcClock::set_date(int year, int month, int day) {
  // 99 becomes 1999 and 100 becomes 2000; 0 to 79 land before 1980 and are then rejected.
  if (year >= 0 && year <= 100) year += 1900;
  if (!valid_pc_date(year, month, day)) return false;
  const int64_t now = clock_.utc_us();
  const int64_t time_of_day = now - floor_div(now, kUsPerDay) * kUsPerDay;
  return set_utc(days_from_civil(year, month, day) * kUsPerDay + time_of_day);
}

}  // namespace morb
