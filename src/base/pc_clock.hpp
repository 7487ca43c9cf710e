#pragma once
// Setting the PC clock (DOS set time / set date) on the platform clock.
#include <cstdint>
#include <functional>
#include <string_view>

namespace morb {

class Clock;

// The platform clock and what to do when the platform refuses a setting (no
// right to set the system clock): refused gets the platform's reason.
class PcClock {
 public:
  PcClock(Clock& clock, std::function<void(std::string_view)> refused)
      : clock_(clock), refused_(std::move(refused)) {}

  Clock& clock() const { return clock_; }

  // Sets the time of day (hundredths 0), keeping the date. A value out of range is
  // ignored, as DOS ignored it. False when the clock was not set.
  bool set_time(int hours, int minutes, int seconds);
  // Sets the date, keeping the time of day; a year from 0 to 100 is 1900 + year.
  bool set_date(int year, int month, int day);

 private:
  bool set_utc(int64_t utc_us);
  Clock& clock_;
  std::function<void(std::string_view)> refused_;
};

// A date the PC clock can hold (1980-01-01 to 2099-12-31), year in full.
bool valid_pc_date(int year, int month, int day);

}  // namespace morb
