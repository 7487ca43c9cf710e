#pragma once
// Setting the PC clock (DOS set time / set date) on the platform clock.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace morb {

class Clock;

// The platform clock and what to do when the platform refuses a setting (no
// right to set the system clock): refused gets the platform's reason. With kept
// given the clock is kept by a time daemon: a setting never steps it; kept gets
// the difference, the time the setting asked for minus the clock's time, and the
// setting counts as done.
class PcClock {
 public:
  PcClock(Clock& clock, std::function<void(std::string_view)> refused,
          std::function<void(int64_t source_minus_clock_us)> kept = {})
      : clock_(clock), refused_(std::move(refused)), kept_(std::move(kept)) {}

  Clock& clock() const { return clock_; }
  bool kept_externally() const { return bool(kept_); }

  // Sets the time of day (hundredths 0), keeping the date. A value out of range is
  // ignored, as DOS ignored it. False when the clock was not set.
  bool set_time(int hours, int minutes, int seconds);
  // Sets the date, keeping the time of day; a year from 0 to 100 is 1900 + year.
  bool set_date(int year, int month, int day);
  // Both, as set_time then set_date (year in full); the date is set only when the
  // time was. A clock kept by a daemon is compared once, with the whole value.
  bool set_date_time(int year, int month, int day, int hours, int minutes, int seconds);
  // To the microsecond (a time read finer than the second); a date outside
  // 1980-2099 is ignored as DOS ignored it.
  bool set_exact(int64_t utc_us);

 private:
  bool set_utc(int64_t utc_us);
  Clock& clock_;
  std::function<void(std::string_view)> refused_;
  std::function<void(int64_t)> kept_;
};

// A clock kept by a daemon that differs from the time read by more than this is
// a warning.
inline constexpr int64_t kKeptClockWarningUs = 2'000'000;

// The line that shows a kept clock's difference (source minus clock): a warning
// beyond kKeptClockWarningUs. Leading blank, under 80 characters.
std::string kept_clock_text(int64_t source_minus_clock_us);

// A date the PC clock can hold (1980-01-01 to 2099-12-31), year in full.
bool valid_pc_date(int year, int month, int day);

}  // namespace morb
