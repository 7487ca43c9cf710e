#pragma once
// The interactive transmitter session: the PC clock put right (from the GPS
// receiver, or typed in by the operator), the offer of the status listing, then
// the GOES set-up dialogue, from which the transmitter can be initialised.
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

struct Morb;

inline constexpr const char* kCannotSetDateText = "Cannot set date/time. COMMAND.COM not in path.";

// Returns what the set-up dialogue left, or the nonzero status of the date entry
// when the date could not be set (the listing question and the set-up dialogue
// are then skipped). incoming is the driver's status, which each step may keep
// (a GPS port that was not opened, a listing not opened, nothing edited).
Status transmitter_session(Morb& m, Status incoming);

}  // namespace morb
