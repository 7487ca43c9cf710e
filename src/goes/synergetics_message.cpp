#include "goes/synergetics_message.hpp"

#include <string>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "base/command_text.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/synergetics_line.hpp"

namespace morb {

namespace {

using namespace synergetics;

constexpr int32_t kPacingMs = 100;
constexpr int32_t kAfterEndMs = 500;

}  // namespace

void synergetics_select_buffer(Morb& m, int16_t message_number, int16_t& status) {
  goes_open_port(m);
  char mode = ' ';
  synergetics_mode(m, mode, status);
  m.pf.screen.write_plain(std::string(" GOES in mode ") + mode);
  m.pf.screen.new_line();
  if (mode != kRunMode || status != 0) {
    show_message(m.console, kNotInRunModeText, 1, 0);
    status = kFailed;
    return;
  }
  synergetics_send_line(m, message_number == 1 ? "ENTER.MET.TEXT" : "ENTER.BATHY.TEXT");
  delay_ms(m.pf.clock, kPacingMs);
  synergetics_write_text(m, "DATA ");
  delay_ms(m.pf.clock, kPacingMs);
}

void synergetics_put_item(Morb& m, std::string_view item, bool last) {
  line_write(m.serial, m.goes.port, command_safe(item));
  if (!last) line_write(m.serial, m.goes.port, " ");
  delay_ms(m.pf.clock, kPacingMs);
}

void synergetics_end_message(Morb& m, int16_t& status) {
  int16_t write_status = 0;
  m.com.com_write_char(m.goes.port, kEndOfText, write_status);
  if (write_status == com::kFailed) status = kFailed;
  delay_ms(m.pf.clock, kAfterEndMs);
}

}  // namespace morb
