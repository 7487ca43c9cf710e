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
        show_banner(m);
        status = 0;
        return;
      }
    }
    m.com.com_close(m.goes.port, 0);
    show_banner(m);
    m.pf.screen.write(kInitialiseFailedText, m.colours.bg, m.colours.fg);
    beep(m);
    show_esc_hint(m, esc_hint::kAbort);
    if (check_escape(m, true)) {
      status = -1;
      show_banner(m);
      return;
    }
  }
}

}  // namespace morb
