#include "goes/goes_initialise.hpp"

#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/transmitter.hpp"

namespace morb {

void goes_setup(Morb& m, int16_t& status) { transmitter_of(m).setup(m, status); }

void goes_initialise(Morb& m, int16_t& status) {
  for (;;) {
    if (transmitter_of(m).begin_initialise(m, status)) {
      goes_setup(m, status);
      if (status != -1) {
        show_banner(m.console);
        status = 0;
        return;
      }
    }
    m.com.com_close(m.goes.port, 0);
    show_banner(m.console);
    m.pf.screen.write(kInitialiseFailedText, m.console.colours.bg, m.console.colours.fg);
    beep(m.console);
    show_esc_hint(m.console, esc_hint::kAbort);
    if (check_escape(m.console, true)) {
      status = -1;
      show_banner(m.console);
      return;
    }
  }
}

}  // namespace morb
