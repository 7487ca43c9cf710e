#pragma once
// Initialising the transmitter from the GOES set-up dialogue: the model's set-up
// sequence, and on failure a notice that lets the operator retry or give up.
#include <cstdint>

namespace morb {

struct TransmitterLink;

inline constexpr const char* kInitialiseFailedText = "*** INITIALIZATION OF GOES FAILED ***";

// status 0: the transmitter was set up (or there is no supported model to set up);
// -1: it was not, and the operator gave up with ESC. Any other key retries the
// whole initialisation.
void goes_initialise(TransmitterLink& link, int16_t& status);

// One attempt at the configured model's set-up. status 0 done, -1 failed.
void goes_setup(TransmitterLink& link, int16_t& status);

}  // namespace morb
