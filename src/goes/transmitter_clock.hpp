#pragma once
// The transmitter clock against the PC clock: the difference, and the PC clock
// set from the transmitter when the GPS has not already set it.
#include <cstdint>

namespace morb {

struct TransmitterLink;
struct BrokenDownTime;
struct ClockRecord;

// PC time of day minus transmitter time (HHMMSS), in seconds the shorter way
// round the clock (-43200 to 43200), held within 16 bits.
int16_t transmitter_clock_difference(const BrokenDownTime& pc_time, int32_t transmitter_hhmmss);

// True when the transmitter clock may set the PC clock: no GPS receiver is
// fitted, or the GPS reading has not taken the time in this run.
bool transmitter_may_set_clock(const TransmitterLink& link);

// Sets the PC clock from the transmitter time in the clock-work value of clock,
// and " Setting PC clock from <name> clock." on the console when it set the clock.
void adopt_transmitter_clock(TransmitterLink& link, ClockRecord& clock);

}  // namespace morb
