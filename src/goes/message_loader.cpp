#include "goes/message_loader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "console/console_line.hpp"
#include "goes/status_listing.hpp"
#include "goes/transmitter.hpp"
#include "base/number_fields.hpp"

namespace morb {

namespace {


// Hands one item to the transmitter and echoes it. False when the load ended here.
bool load_item(TransmitterLink& link, std::string_view item, bool last, int16_t& status) {
  if (status != goes_status::kOk) return false;
  const std::string_view text = trim_right(item);
  auto control = std::find_if(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20; });
  if (control != text.end()) {
    console_line(link.console, fmt::format(" Report item refused: it holds control character {}.  Load stopped.",
                                int(uint8_t(*control))));
    status = goes_status::kFailed;
    return false;
  }
  transmitter_of(link).put_item(link, text, last, status);
  if (status != goes_status::kOk) {
    console_line(link.console, " Report item refused: the message would not fit the load command.  Load stopped.");
    status = goes_status::kFailed;
    return false;
  }
  link.screen().write_plain(text);
  if (!last) link.screen().write_plain(" ");
  return true;
}

}  // namespace

void goes_prepare_send(TransmitterLink& link, std::string_view label, int16_t message_number, int16_t length,
                       int16_t& status) {
  show_banner(link.console);
  link.screen().write_plain(fmt::format(" Setting up to send {} data to {}", label, link.goes.name));
  link.screen().new_line();
  goes_status_listing(link, 0, status, 0);
  if (status == goes_status::kOk) {
    const int16_t room = message_number == kMetMessage ? link.goes.met_buffer_space : link.goes.bathy_buffer_space;
    // The listing leaves the cursor at the end of its last record.
    link.screen().new_line();
    link.screen().write_plain(" Buffer space needed is:" + format_int_field(length, 4, 1) +
                            "   Available is:" + format_int_field(room, 4, 1));
    link.screen().new_line();
    link.screen().new_line();
    if (length <= room) {
      delay_ms(link.clock(), link.system.message_delay_ms());
      show_title(link.console, "Sending message to transmitter.");
      return;
    }
    link.screen().new_line();
    link.screen().write("Inadequate space buffer.", link.console.colours.fg, link.console.colours.bg);
    link.screen().new_line();
    status = goes_status::kNoRoom;
  }
  show_message(link.console, "Transmission aborted.", 0, 1);
}

void goes_start_message(TransmitterLink& link, int16_t message_number, int16_t& status) {
  transmitter_of(link).start_message(link, message_number, status);
}

void goes_add_group(TransmitterLink& link, std::string_view item, int16_t& status) { load_item(link, item, false, status); }

void goes_end_message(TransmitterLink& link, std::string_view item, int16_t& status) {
  if (load_item(link, item, true, status)) transmitter_of(link).end_message(link, status);
}

}  // namespace morb
