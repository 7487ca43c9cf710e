#include "goes/synergetics_message.hpp"

#include <string>

#include <fmt/format.h>

#include "devices/line_helpers.hpp"
#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "base/command_text.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/synergetics_line.hpp"
#include "goes/synergetics_status.hpp"

namespace morb {

namespace {

using namespace synergetics;

constexpr int32_t kPacingMs = 100;
constexpr int32_t kAfterEndMs = 500;

}  // namespace

Status synergetics_select_buffer(TransmitterLink& link, int16_t message_number) {
  goes_open_port(link);
  const ModeAnswer answer = synergetics_mode(link);
  // On a line of its own after the waiting line of a query that got no answer.
  if (link.screen().cursor_col() > 1) link.screen().new_line();
  link.screen().write_plain(std::string(" GOES in mode ") + answer.mode);
  link.screen().new_line();
  if (answer.mode != kRunMode || !ok(answer.status)) {
    show_message(link.console, kNotInRunModeText, 1, 0);
    return kFailed;
  }
  synergetics_send_line(link, message_number == kMetMessage ? "ENTER.MET.TEXT" : "ENTER.BATHY.TEXT");
  delay_ms(link.clock(), kPacingMs);
  synergetics_write_text(link, "DATA ");
  delay_ms(link.clock(), kPacingMs);
  return Status::kOk;
}

void synergetics_put_item(TransmitterLink& link, std::string_view item, bool last) {
  line_write(link.serial, link.goes.port, command_safe(item));
  if (!last) line_write(link.serial, link.goes.port, " ");
  delay_ms(link.clock(), kPacingMs);
}

LoadOutcome synergetics_end_message(TransmitterLink& link, int16_t message_number, int16_t length) {
  if (!ok(link.com().com_write_char(link.goes.port, kEndOfText))) return {false, "The end of the text could not be written."};
  delay_ms(link.clock(), kAfterEndMs);
  BufferRoom room;
  if (!synergetics_read_room(link, room)) return {false, "No status answer after the text."};
  return outcome_from_room(link.goes, message_number, room, length);
}

}  // namespace morb
