#pragma once
// The time a serial line takes: each character costs its start bit, data bits,
// parity bit (if any) and stop bits at the line rate.
#include <cstdint>

#include "devices/serial_device.hpp"

namespace morb {

// Microseconds from the first bit of the first of bytes characters to the last
// stop bit of the last, back to back (0 for a line whose rate was never set).
// Counted for the whole run at once, so the rounding of one character never adds
// to the next.
int64_t line_time_us(const LineSettings& line, int64_t bytes);
// The same for a format given by its parts (rate in bit/s).
int64_t line_time_us(int rate, int data_bits, bool parity, int stop_bits, int64_t bytes);

// One character's time: line_time_us(line, 1).
inline int64_t char_time_us(const LineSettings& line) { return line_time_us(line, 1); }

}  // namespace morb
