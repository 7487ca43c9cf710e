#pragma once
// The transmitter's readiness check and the "GOES SYSTEM STATUS" listing of both
// message slots and the transmitter's clock, battery, power, temperature and last
// error, on the screen or the printer.
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

struct TransmitterLink;

// destination: 0 the screen, 1 the printer, -1 ask (listing destinations of
// open_listing); pause 1: wait for a key at the end of a screen listing.
// Returns (goes_status):
//   0   enabled and running, buffer lengths sane;
//   1   initialisation needed (no proper answer, not enabled, wrong mode, buffer
//       lengths out of range);
//  -1   not software-enabled, or the operator gave up at the transmit-window guard;
//   incoming, unchanged, when the listing could not be opened (printer not
//   ready): the caller's status stands.
// The status fields of GoesConfig are rewritten by the status read; a full
// listing clears adopt_buffer_sizes.
Status goes_status_listing(TransmitterLink& link, int16_t destination, Status incoming, int16_t pause);

}  // namespace morb
