#pragma once
// Setting the PC clock from a time read from outside (the transmitter clock, or
// the GPS receiver), and the comparison of the transmitter clock with the PC clock.
#include <cstdint>

namespace morb {

struct Morb;
struct BrokenDownTime;

// Sets the PC clock from the clock-work value m.clock_record.work_time: the whole
// date and time when its year is not 0, else its time of day on the date of the
// PC clock reading m.clock_record.pc_time. Nothing is set within two minutes of
// midnight (PC time 23:58:00 to 00:02:59), so the date can not land on the wrong
// day. After a setting, work_seconds holds the value set and pc_seconds/pc_time a
// fresh reading. True when the clock was set; a platform that refuses (no right
// to set the clock) is reported once on the screen, and false returned.
bool set_clock_from_transmitter(Morb& m);

// PC time of day minus transmitter time (HHMMSS), in seconds the shorter way
// round the clock (-43200 to 43200), held within 16 bits.
int16_t transmitter_clock_difference(const BrokenDownTime& pc_time, int32_t transmitter_hhmmss);

// True when the transmitter clock may set the PC clock: no GPS receiver is
// fitted, or the GPS reading has not taken the time in this run.
bool transmitter_may_set_clock(const Morb& m);

// set_clock_from_transmitter, and " Setting PC clock from <name> clock." on the
// console when it set the clock.
void adopt_transmitter_clock(Morb& m);

}  // namespace morb
