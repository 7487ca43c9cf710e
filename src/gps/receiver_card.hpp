#pragma once
// The GPS receiver card on the PC bus (kind 1): NMEA sentences read byte by byte
// from its data register while its status register says a byte is waiting.
#include <cstdint>
#include <span>

namespace morb {

struct GpsLink;

constexpr int32_t kCardWaitMs = 1000;  // the wait for one byte

// One sentence into line (capacity L = its size, blank-filled first): bytes are
// skipped until a "$"; control bytes and bytes from 0x7F up are dropped. count:
// the length at a carriage return; -L when the line filled up; 1 - i when no byte
// came within 1000 ms after i - 1 were stored, -999 when none was stored;
// -1000 when the operator pressed ESC.
void card_read_line(GpsLink& link, std::span<char> line, int16_t& count);

}  // namespace morb
