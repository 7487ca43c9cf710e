#pragma once
// The Sutron status dialogue of goes_query_status, and the layouts of the
// replies it reads: the clock ("G"), the buffer set-up ("S1", "S2") and the
// status ("?").
#include <cstdint>
#include <string_view>

#include "goes/transmitter.hpp"

namespace morb {

struct Morb;
struct GoesConfig;

// A time of day "hh?mm?ss" (any separators; blanks in a field read as nothing)
// as HHMMSS with the hour taken modulo 24; -1 when the text is not a time (a "/"
// separator makes it a date, which is not a time either). hour, minute and
// second receive the fields when it is read.
int32_t read_time_of_day(std::string_view text, int16_t& hour, int16_t& minute, int16_t& second);

// Slot reply of "S1" (buffer 1, the BATHY slot) or "S2" (buffer 2, MET): ID,
// first transmission time (-1 when unreadable), interval, channel, preamble and
// enabled. Fields are stored in that order as they are read; false at the first
// number field that does not read as a number (the ones before keep their values).
bool read_sutron_slot_reply(std::string_view reply, int buffer, GoesConfig& goes);

// Status reply of "?": battery, forward and reflected power, the free room of
// both buffers and the transmitter state (position 31). False when a field does
// not read as a number; the fields before it keep their new values.
bool read_sutron_status_reply(std::string_view reply, GoesConfig& goes, BufferRoom& room);

// The dialogue itself (see Transmitter::read_status).
void sutron_read_status(Morb& m, BufferRoom& room, int16_t& clock_difference, int16_t& status);

}  // namespace morb
