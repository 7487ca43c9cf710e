#pragma once
// The transmitter clock against the PC clock: the difference, the PC clock set
// from the transmitter when the GPS has not already set it, and the transmitter
// clock set from the PC clock on the second.
#include <cstdint>
#include <string>
#include <string_view>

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
// and " Setting PC clock from <name> clock." on the console when it set the clock
// (the two clocks then count as agreeing, see note_transmitter_clock).
void adopt_transmitter_clock(TransmitterLink& link, ClockRecord& clock);

// A status read found the PC clock difference_s seconds ahead of the
// transmitter's (after any setting of the PC clock from it): kept for the step
// of the next clock setting.
void note_transmitter_clock(TransmitterLink& link, int32_t difference_s);

// One setting of the transmitter clock from the PC clock: a line whose last
// byte (its carriage return) is to be in at the transmitter at a whole second.
struct ClockSetting {
  std::string_view model;  // "Sutron", "Synergetics"
  int64_t named_us = 0;    // the second the line names (PC clock, UTC microseconds)
  int64_t char_us = 0;     // one character on the transmitter's line
  int64_t line_us = 0;     // the whole line, taken off before the second
};

// The setting of a line of bytes bytes (its carriage return included) on the
// transmitter's open port, for the second at named_us.
ClockSetting clock_setting_for(TransmitterLink& link, std::string_view model, int64_t bytes, int64_t named_us);

// Sleeps until the setting's line must start leaving for its last byte to be in
// at the second it names; returns at once when that moment has passed.
void sleep_until_line_start(TransmitterLink& link, const ClockSetting& setting);

// "CLOCK <model> source=PC named=hh:mm:ss char_ms=8.333 line_ms=83.333 step=<s>":
// step is the PC minus transmitter clock in whole seconds as this run's last
// status read found it ("+3s"), "unknown" without one.
std::string clock_setting_text(const TransmitterLink& link, const ClockSetting& setting);

// Writes the setting's line to the trace and, with the PC date and time in
// front, to the transmission log.
void log_clock_setting(TransmitterLink& link, const ClockSetting& setting);

}  // namespace morb
