#include "goes/synergetics_power_on.hpp"

#include "devices/line_helpers.hpp"
#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "console/console_line.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/synergetics_line.hpp"

namespace morb {

namespace {

using namespace synergetics;

constexpr int kResetRounds = 2;   // rounds of two resets before giving up
constexpr int kResetsPerRound = 2;
constexpr int32_t kAfterResetMs = 3000;
constexpr int32_t kPowerOnSettleMs = 5000;
inline constexpr std::string_view kReset = "\x18\x18";  // CAN CAN

bool reset_until_power_on_mode(TransmitterLink& link) {
  for (int round = 1; round <= kResetRounds; ++round) {
    for (int i = 0; i < kResetsPerRound; ++i) {
      console_line(link.console, "Sending reset, ACTIVE light should be ON.  Up to 15 second wait.");
      if (synergetics_command(link, kReset) == kEscaped) return false;
    }
    console_line(link.console, "Reset has been sent twice.  3 second wait.");
    delay_ms(link.clock(), kAfterResetMs);
    if (check_escape(link.console, false)) return false;
    const ModeAnswer answer = synergetics_mode(link);
    if (answer.status == kEscaped) return false;
    if (answer.mode == kPowerOnMode) return true;
  }
  return false;
}

bool power_on(TransmitterLink& link) {
  show_title(link.console, kSynergeticsPowerOnTitle);
  // After the title: the banner clears the screen, and the hint must stay visible.
  show_esc_hint(link.console, esc_hint::kAbort);
  goes_open_port(link);
  if (goes_port_lost_for_good(link)) {
    console_line(link.console, " " + link.com().com_error(link.goes.port));
    return false;
  }
  console_line(link.console, "Started port.");
  if (!reset_until_power_on_mode(link)) return false;

  console_line(link.console, " GOES in power on mode.  5 second wait.");
  delay_ms(link.clock(), kPowerOnSettleMs);
  if (check_escape(link.console, false)) return false;
  if (synergetics_drain(link) == kEscaped) return false;

  console_line(link.console, " Beginning GOES setup.");
  if (!synergetics_enter_setup(link)) return false;
  if (synergetics_mode(link).mode != kSetupMode) return false;

  console_line(link.console, " GOES in setup mode.");
  link.screen().new_line();
  link.com().com_close(link.goes.port, 0);
  return true;
}

}  // namespace

Status synergetics_power_on(TransmitterLink& link) { return power_on(link) ? Status::kOk : kFailed; }

}  // namespace morb
