#include "console/listing.hpp"

#include "program/morb.hpp"
#include "console/prompts.hpp"

namespace morb {

int16_t open_listing(Morb& m, int16_t mode, int16_t& destination) {
  if (mode == listing::kAsk) {
    destination = listing::kScreen;
    if (m.system.printer_present() != 0 && ask_yes_no(m, "Do you want this listing to the printer"))
      destination = listing::kPrinter;
  } else {
    destination = mode;
  }
  if (destination == listing::kPrinter) {
    if (m.pf.printer.status() != 0) {
      show_message(m, "Printer is not ready.", 0, 0);
      return listing::kNotOpen;
    }
    m.listing.open(ChannelDevice::Printer);
  } else {
    m.listing.open(ChannelDevice::Screen);
  }
  return listing::kOpen;
}

void close_listing(Morb& m, int16_t destination, int16_t pause) {
  if (destination == listing::kPrinter) {
    m.pf.printer.put('\r');
    m.pf.printer.put('\f');
    m.pf.printer.end_job();
  } else if (pause != 0) {
    clear_esc_hint(m);
    show_message(m, "", 1, 0);
  }
  m.listing.close();
}

}  // namespace morb
