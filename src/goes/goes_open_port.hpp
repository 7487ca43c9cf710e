#pragma once
// Opens the transmitter's serial port from GoesConfig: both models start every
// dialogue here.
namespace morb {

struct TransmitterLink;

// Closes the port first when it is still open (so reception is never started
// twice), selects the board channel for port 1, programs the line, opens the port
// (which discards anything received before) and raises DTR.
void goes_open_port(TransmitterLink& link);

}  // namespace morb
