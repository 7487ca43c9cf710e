#pragma once
// The GPS receiver card on the PC bus (kind 1): NMEA sentences read byte by byte
// from its data register while its status register says a byte is waiting.
#include <cstdint>
#include <span>

#include "devices/line_helpers.hpp"

namespace morb {

struct GpsLink;

constexpr int32_t kCardWaitMs = 1000;  // the wait for one byte

// One sentence into line (capacity L = its size, blank-filled first): bytes are
// skipped until a "$"; control bytes and bytes from 0x7F up are dropped. Gives
// the length at a carriage return; -L when the line filled up; 1 - i when no byte
// came within 1000 ms after i - 1 were stored, -999 (kLineTimeout) when none was
// stored; -1000 (kLineEscape) when the operator pressed ESC.
// timing, when given, gets when the line's first byte came and the quiet before
// it, dated from the card's reads and the receiver's line rate.
LineResult card_read_line(GpsLink& link, std::span<char> line, LineTiming* timing = nullptr);

}  // namespace morb
