#pragma once
// The complete status read of the transmitter into GoesConfig, for both models.
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;

// Sets the PC clock quietly from the GPS receiver when one is fitted, announces
// the read on the listing, runs the model's status dialogue and derives the
// buffer spaces from the room the transmitter reported. 0 complete, -1 a step
// failed (or no supported model); clock_difference as the model's dialogue leaves
// it (PC minus transmitter time in seconds, 0 once compared). The transmitter
// port is closed on return.
Status goes_query_status(TransmitterLink& link, int16_t& clock_difference);

}  // namespace morb
