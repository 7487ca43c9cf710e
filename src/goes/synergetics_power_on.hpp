#pragma once
// Power-on initialisation of the Synergetics transmitter: two resets, the wait
// for power-on mode, and entry into set-up mode with the access word. The set-up
// sequence itself (goes_setup) follows in goes_initialise.
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;

inline constexpr const char* kSynergeticsPowerOnTitle =
    "*** POWER ON INITIALIZATION OF SYNERGETICS GOES TRANSMITTER ***";

// 0: the transmitter was reset and is in set-up mode, its port closed; -1
// otherwise (ESC during a command, a wait or the drain; no power-on mode after two
// rounds of resets; no set-up mode after the access word). On failure the port is
// left to goes_initialise to close.
Status synergetics_power_on(TransmitterLink& link);

}  // namespace morb
