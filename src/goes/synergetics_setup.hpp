#pragma once
// The Synergetics half of goes_setup: into set-up mode, program the BATHY and MET
// slots, set the transmitter clock at a whole second, back to run mode.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;
struct BrokenDownTime;
struct MessageSlot;

// The command lines for the slot of GoesConfig::slots at slot_index, in order: "IB " + ID, channel (three digits) +
// " CB", preamble digit + " PB", interval "hh mm ss" + " FB", time + " AB" (for the
// MET slot IM, CM, PM, FM, AM), only when the ID is not "XXXXXXXX", the channel is
// 0 or more, the interval above 0 and the time 0 or more; then the off command
// when the slot is not enabled. Control bytes of the ID go out as blanks.
std::vector<std::string> synergetics_slot_commands(size_t slot_index, const MessageSlot& slot);

// The clock line "YY MM DD hh mm ss T" for a PC clock reading: year of the
// century (96 for a year of century 0, which the transmitter does not take),
// month 1 to 12, each two digits and a blank.
std::string synergetics_clock_line(const BrokenDownTime& t);

// One attempt at the Synergetics set-up: 0 done, -1 failed; the port is closed on
// return.
Status synergetics_setup(TransmitterLink& link);

}  // namespace morb
