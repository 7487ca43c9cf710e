#pragma once
// The Synergetics status dialogue inside goes_query_status: the "l" query and its
// seven answer lines, the transmitter date and clock against the PC clock, and the
// free room of both buffers.
#include <cstdint>
#include <string>

#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;
struct GoesConfig;
struct BufferRoom;

// Fills GoesConfig from answer line number (1 to 7) of "l" (1-based positions;
// numbers right-aligned, blanks read as nothing; line 1 is not used):
//   2  1-8 BATHY ID, 10-12 channel (-1 when 10 is "X"), 14 preamble
//   3  1-6 BATHY interval, 8-13 BATHY time (mod 240000); enabled 1, but 0 when
//      position 1 or 8 is "X" (that field is then not read)
//   4, 5  the same for the MET slot
//   6  1-6 transmitter date YYMMDD, 8-13 transmitter time (mod 240000); -1 for "X"
//   7  1-4 BATHY and 5-8 MET free room, 9-11 battery, 12-14 temperature, 15-16
//      forward and 17-18 reflected power, 19-20 last error code
// False at the first field that does not read as a number; the fields before it
// keep what was read.
bool read_synergetics_status_line(int number, const std::string& line, GoesConfig& g, BufferRoom& room);

// The dialogue: mode query (run or set-up mode needed), the PC clock read between
// seconds 3 and 55, "l" and its seven lines, the date taken with the PC's year when
// it is exactly four years behind (the set-up sends 96 for 2000), the clocks
// compared and the PC clock set from the transmitter when allowed. 0
// complete; the mode query's status when the mode was not R or S; -1 when a line
// did not come or did not fit (the lines before it are taken). clock_difference: PC minus transmitter time in
// seconds, 0 once the PC clock was set from it (or without a transmitter time).
// The port is closed on return.
Status synergetics_read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference);

// "l" on the open port and its seven lines, read for the free room of both
// buffers only (GoesConfig is left alone). False when a line did not come or did
// not read.
bool synergetics_read_room(TransmitterLink& link, BufferRoom& room);

}  // namespace morb
