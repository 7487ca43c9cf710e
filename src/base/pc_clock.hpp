#pragma once
// Setting the PC clock (DOS set time / set date) on the platform clock.
#include <cstdint>

namespace morb {

struct Morb;

// Sets the time of day (hundredths 0), keeping the date. A value out of range is
// ignored, as DOS ignored it. False when the clock was not set; the platform's
// refusal (no right to set the system clock) is shown once per run on the screen.
bool set_pc_time(Morb& m, int hours, int minutes, int seconds);
// Sets the date, keeping the time of day; a year from 0 to 100 is 1900 + year.
bool set_pc_date(Morb& m, int year, int month, int day);

// A date the PC clock can hold (1980-01-01 to 2099-12-31), year in full.
bool valid_pc_date(int year, int month, int day);

}  // namespace morb
