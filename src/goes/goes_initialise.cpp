#include "goes/goes_initialise.hpp"

#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "goes/transmitter.hpp"

namespace morb {

void goes_setup(TransmitterLink& link, int16_t& status) { status = value_of(transmitter_of(link).setup(link)); }

void goes_initialise(TransmitterLink& link, int16_t& status) {
  for (;;) {
    if (transmitter_of(link).begin_initialise(link)) {
      goes_setup(link, status);
      if (status != -1) {
        show_banner(link.console);
        status = 0;
        return;
      }
    }
    link.com().com_close(link.goes.port, 0);
    show_banner(link.console);
    link.screen().write(kInitialiseFailedText, link.console.colours.bg, link.console.colours.fg);
    beep(link.console);
    show_esc_hint(link.console, esc_hint::kAbort);
    if (check_escape(link.console, true)) {
      status = -1;
      show_banner(link.console);
      return;
    }
  }
}

}  // namespace morb
