#pragma once
// Initialising the transmitter from the GOES set-up dialogue: the model's set-up
// sequence, and on failure a notice that lets the operator retry or give up.
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;

inline constexpr const char* kInitialiseFailedText = "*** INITIALIZATION OF GOES FAILED ***";

// 0: the transmitter was set up (or there is no supported model to set up); -1:
// it was not, and the operator gave up with ESC. Any other key retries the whole
// initialisation.
Status goes_initialise(TransmitterLink& link);

// One attempt at the configured model's set-up: 0 done, -1 failed.
Status goes_setup(TransmitterLink& link);

}  // namespace morb
