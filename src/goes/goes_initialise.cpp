#include "goes/goes_initialise.hpp"

#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "goes/transmitter.hpp"

namespace morb {

Status goes_setup(TransmitterLink& link) { return transmitter_of(link).setup(link); }

Status goes_initialise(TransmitterLink& link) {
  for (;;) {
    // Only -1 is a failed set-up.
    if (transmitter_of(link).begin_initialise(link) && goes_setup(link) != Status::kFailed) {
      show_banner(link.console);
      return Status::kOk;
    }
    link.com().com_close(link.goes.port, 0);
    show_banner(link.console);
    link.screen().write(kInitialiseFailedText, link.console.colours.bg, link.console.colours.fg);
    beep(link.console);
    show_esc_hint(link.console, esc_hint::kAbort);
    if (check_escape(link.console, true)) {
      show_banner(link.console);
      return Status::kFailed;
    }
  }
}

}  // namespace morb
