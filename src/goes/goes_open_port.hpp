#pragma once
// Opens the transmitter's serial port from GoesConfig: both models start every
// dialogue here.
#include <cstdint>
#include <string>

namespace morb {

struct TransmitterLink;

// Closes the port first when it is still open (so reception is never started
// twice), selects the board channel for port 1, programs the line, opens the port
// (which discards anything received before) and raises DTR.
void goes_open_port(TransmitterLink& link);

// True when the last opening failed in a way that opening again can not heal
// (the device is not there, is no serial port, is a directory, or no device is
// set): the dialogue fails at once instead of restarting the port.
bool goes_port_lost_for_good(const TransmitterLink& link);

// What the operator is shown while a transmitter that fell silent in the middle of
// a dialogue is waited for: the port (right-aligned in two positions, as the
// restart line has it) and the ESC way out.
std::string goes_waiting_line(int16_t port);

}  // namespace morb
