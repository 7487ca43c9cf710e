#pragma once
// The operator's entry of the GMT date and time for the PC clock, as the DOS
// date and time commands took it: the current value, then a new one typed in
// (Enter alone keeps it; an entry that is not a date or time is refused and asked
// again). Linux has no such commands for the PC clock of this program (which may
// be the system clock or the program's own virtual clock), so they live here.
#include <cstdint>
#include <optional>
#include <string_view>

#include "devices/status.hpp"

namespace morb {

struct Console;

// The DOS access-denied code: the platform refused to set the clock.
inline constexpr Status kClockSetRefused = status_of(5);

struct EnteredDate {
  int year = 0, month = 0, day = 0;  // year in full, month 1-12
};
struct EnteredTime {
  int hour = 0, minute = 0, second = 0;
};

// "mm-dd-yy" (also "/" or "." between the fields; a year of 80-99 is 19yy, one of
// 0-79 is 20yy, four digits are taken as they stand). Empty when not a date the
// PC clock can hold.
std::optional<EnteredDate> parse_entered_date(std::string_view text);
// "hh", "hh:mm", "hh:mm:ss" or "hh:mm:ss.cc" (hundredths read and dropped); the
// omitted fields are 0. Empty when not a time of day.
std::optional<EnteredTime> parse_entered_time(std::string_view text);

// Each writes its two lines at the cursor and waits for the operator's entry.
// 0, or kClockSetRefused when the platform would not set the clock.
Status enter_pc_date(Console& con);
Status enter_pc_time(Console& con);

}  // namespace morb
