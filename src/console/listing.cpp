#include "console/listing.hpp"

#include "console/console.hpp"
#include "console/prompts.hpp"

namespace morb {

OpenedListing open_listing(Console& con, int16_t mode) {
  int16_t destination = mode;
  if (mode == listing::kAsk) {
    destination = listing::kScreen;
    if (con.system.printer_present() != 0 && ask_yes_no(con, "Do you want this listing to the printer"))
      destination = listing::kPrinter;
  }
  if (destination == listing::kPrinter) {
    if (con.printer.status() != 0) {
      show_message(con, "Printer is not ready.", 0, 0);
      return {listing::kNotOpen, destination};
    }
    con.listing.open(ChannelDevice::Printer);
  } else {
    con.listing.open(ChannelDevice::Screen);
  }
  return {listing::kOpen, destination};
}

void close_listing(Console& con, int16_t destination, int16_t pause) {
  if (destination == listing::kPrinter) {
    con.printer.put('\r');
    con.printer.put('\f');
    con.printer.end_job();
  } else if (pause != 0) {
    clear_esc_hint(con);
    show_message(con, "", 1, 0);
  }
  con.listing.close();
}

}  // namespace morb
