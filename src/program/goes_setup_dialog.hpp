#pragma once
// The GOES set-up dialogue: the two message slots as configured, the question
// whether to initialise the transmitter, and behind the access key (Shift-F8) the
// technician's editor of the slot parameters, saved to CFGOES.CFG.
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

struct Morb;

// Shift-F8's extended code. Only the code is compared, so a plain "[" (also 91)
// opens the editor as well.
inline constexpr int kSetupAccessKey = 91;

// A GOES channel the transmitter may use without question: 1 to 202, or an even
// channel up to 266.
bool valid_goes_channel(int32_t channel);

// Loops over the table, the question and the editor until Y or N is answered with
// Enter. Returns kSetupDeclined after N; after Y what the initialisation left (or,
// with the transmitter not enabled in CFSYS.CFG, what the last editing pass left:
// the field editor's or the configuration write's status; incoming, the caller's
// status, unchanged when nothing was edited).
constexpr Status kSetupDeclined = Status::kFailed;
Status goes_setup_dialog(Morb& m, Status incoming);

}  // namespace morb
