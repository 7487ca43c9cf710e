#pragma once
// The Sutron status dialogue of goes_query_status, and the layouts of the
// replies it reads: the clock ("G"), the buffer set-up ("S1", "S2") and the
// status ("?").
#include <cstdint>
#include <string_view>

#include "goes/transmitter.hpp"

namespace morb {

struct TransmitterLink;
struct GoesConfig;

// A time of day "hh?mm?ss" (any separators; blanks in a field read as nothing)
// as HHMMSS with the hour taken modulo 24; -1 when the text is not a time: not
// three numbers, a "/" separator (a date), a signed field, or a minute or second
// past 59. hour, minute and second receive the fields when it is read.
int32_t read_time_of_day(std::string_view text, int16_t& hour, int16_t& minute, int16_t& second);

// The answers are the characters before the returning prompt. One shorter than
// its layout does not fit it (the blank fill behind the prompt must not read as
// zeros).
constexpr int kSutronSlotReplyLength = 27;
constexpr int kSutronStatusReplyLength = 31;

// Slot answer to "S1" (buffer 1, the BATHY slot) or "S2" (buffer 2, MET): ID,
// first transmission time (-1 when unreadable), interval, channel, preamble and
// enabled. Fields are stored in that order as they are read; false at the first
// number field that does not read as a number (the ones before keep their
// values), or at once for an answer shorter than the layout.
bool read_sutron_slot_reply(std::string_view answer, int buffer, GoesConfig& goes);

// Status answer to "?": battery, forward and reflected power, the free room of
// both buffers and the transmitter state (position 31). False for an answer
// shorter than the layout, or when a field does not read as a number (the fields
// before it keep their new values).
bool read_sutron_status_reply(std::string_view answer, GoesConfig& goes, BufferRoom& room);

// The dialogue itself (see Transmitter::read_status).
Status sutron_read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference);

}  // namespace morb
