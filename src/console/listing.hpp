#pragma once
// The status-listing channel (con.listing): to the screen, or to the printer when
// one is configured and ready. A printer listing ends with a page feed, a screen
// listing can end with a pause.
#include <cstdint>

namespace morb {

struct Console;

// Listing destinations and the mode that asks.
namespace listing {
constexpr int16_t kScreen = 0;
constexpr int16_t kPrinter = 1;
constexpr int16_t kAsk = -1;  // ask the operator, when a printer is configured
constexpr int16_t kOpen = 0;
constexpr int16_t kNotOpen = 1;
}  // namespace listing

// What open_listing gives: kOpen, or kNotOpen when the printer is not ready, and
// the destination chosen.
struct OpenedListing {
  int16_t result = listing::kOpen;
  int16_t destination = listing::kScreen;
};

// Opens con.listing. mode kAsk: the screen, unless printer_present is set and the
// operator wants the printer; any other mode is the destination itself (1 the
// printer, anything else the screen). kNotOpen when the printer is not ready
// ("Printer is not ready." and a key wait); the channel then stays closed.
OpenedListing open_listing(Console& con, int16_t mode);

// Closes con.listing: a printer listing gets CR and a form feed and is handed to
// the printer as one job; a screen listing waits for a key when pause is 1.
void close_listing(Console& con, int16_t destination, int16_t pause);

}  // namespace morb
