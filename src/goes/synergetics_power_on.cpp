#include "goes/synergetics_power_on.hpp"

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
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

bool reset_until_power_on_mode(Morb& m, int16_t& status) {
  for (int round = 1; round <= kResetRounds; ++round) {
    m.line_buffer.blank();
    m.line_buffer.put(1, kReset);
    for (int i = 0; i < kResetsPerRound; ++i) {
      console_line(m.console, "Sending reset, ACTIVE light should be ON.  Up to 15 second wait.");
      synergetics_command(m, status);
      if (status == kLineEscape) return false;
    }
    console_line(m.console, "Reset has been sent twice.  3 second wait.");
    delay_ms(m.pf.clock, kAfterResetMs);
    if (check_escape(m.console, false)) return false;
    char mode = ' ';
    synergetics_mode(m, mode, status);
    if (mode == kPowerOnMode) return true;
  }
  return false;
}

bool power_on(Morb& m, int16_t& status) {
  show_title(m.console, kSynergeticsPowerOnTitle);
  // After the title: the banner clears the screen, and the hint must stay visible.
  show_esc_hint(m.console, esc_hint::kAbort);
  goes_open_port(m);
  console_line(m.console, "Started port.");
  if (!reset_until_power_on_mode(m, status)) return false;

  console_line(m.console, " GOES in power on mode.  5 second wait.");
  delay_ms(m.pf.clock, kPowerOnSettleMs);
  if (check_escape(m.console, false)) return false;
  synergetics_drain(m, status);
  if (status == kLineEscape) return false;

  console_line(m.console, " Beginning GOES setup.");
  if (!synergetics_enter_setup(m, status)) return false;
  char mode = ' ';
  synergetics_mode(m, mode, status);
  if (mode != kSetupMode) return false;

  console_line(m.console, " GOES in setup mode.");
  m.pf.screen.new_line();
  m.com.com_close(m.goes.port, 0);
  return true;
}

}  // namespace

void synergetics_power_on(Morb& m, int16_t& status) { status = power_on(m, status) ? 0 : kFailed; }

}  // namespace morb
