#pragma once
// The Sutron half of goes_setup: disable, program both buffers, set the clock,
// clear the buffers, enable again.
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;

// A buffer set-up line of 28 characters: "S1" or "S2" (buffer 1 or 2), the ID
// (8 characters as stored, control bytes as blanks), the first transmission time
// "hh mm ss", the interval "hh mm", the channel (3 digits), the preamble digit and
// the enabled digit. A number that does not fit its width is sent as asterisks; a
// negative time or interval as "XX" fields.
std::string sutron_buffer_line(int buffer, std::string_view id, int32_t time_hhmmss,
                               int32_t interval_hhmmss, int16_t channel, int16_t preamble,
                               int16_t enabled);

// "G", then "hh mm ss" with the second right-aligned behind a blank (not a zero).
std::string sutron_clock_line(int hour, int minute, int second);

// One attempt at the Sutron set-up: 0 done, -1 failed; the port is closed.
Status sutron_setup(TransmitterLink& link);

}  // namespace morb
