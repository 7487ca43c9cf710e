#include "goes/message_loader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "console/console_line.hpp"
#include "goes/status_listing.hpp"
#include "goes/transmitter.hpp"
#include "base/number_fields.hpp"

namespace morb {

namespace {

constexpr int16_t kMetMessage = 1;

// Hands one item to the transmitter and echoes it. False when the load ended here.
bool load_item(Morb& m, std::string_view item, bool last, int16_t& status) {
  if (status != goes_status::kOk) return false;
  const std::string_view text = trim_right(item);
  auto control = std::find_if(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20; });
  if (control != text.end()) {
    console_line(m.console, fmt::format(" Report item refused: it holds control character {}.  Load stopped.",
                                int(uint8_t(*control))));
    status = goes_status::kFailed;
    return false;
  }
  transmitter_of(m).put_item(m, text, last, status);
  if (status != goes_status::kOk) {
    console_line(m.console, " Report item refused: the message would not fit the load command.  Load stopped.");
    status = goes_status::kFailed;
    return false;
  }
  m.pf.screen.write_plain(text);
  if (!last) m.pf.screen.write_plain(" ");
  m.load_attempt.text += std::string(m.load_attempt.text.empty() ? "" : " ") + std::string(text);
  return true;
}

}  // namespace

void goes_prepare_send(Morb& m, std::string_view label, int16_t message_number, int16_t length,
                       int16_t& status) {
  m.load_attempt = {std::string(label), message_number == kMetMessage ? "MET" : "BATHY", length, "", true};
  show_banner(m.console);
  m.pf.screen.write_plain(fmt::format(" Setting up to send {} data to {}", label, m.goes.name));
  m.pf.screen.new_line();
  goes_status_listing(m, 0, status, 0);
  if (status == goes_status::kOk) {
    const int16_t room = message_number == kMetMessage ? m.goes.met_buffer_space : m.goes.bathy_buffer_space;
    // The listing leaves the cursor at the end of its last record.
    m.pf.screen.new_line();
    m.pf.screen.write_plain(" Buffer space needed is:" + format_int_field(length, 4, 1) +
                            "   Available is:" + format_int_field(room, 4, 1));
    m.pf.screen.new_line();
    m.pf.screen.new_line();
    if (length <= room) {
      delay_ms(m.pf.clock, m.system.message_delay_ms());
      show_title(m.console, "Sending message to transmitter.");
      return;
    }
    m.pf.screen.new_line();
    m.pf.screen.write("Inadequate space buffer.", m.console.colours.fg, m.console.colours.bg);
    m.pf.screen.new_line();
    status = goes_status::kNoRoom;
  }
  show_message(m.console, "Transmission aborted.", 0, 1);
}

void goes_start_message(Morb& m, int16_t message_number, int16_t& status) {
  transmitter_of(m).start_message(m, message_number, status);
}

void goes_add_group(Morb& m, std::string_view item, int16_t& status) { load_item(m, item, false, status); }

void goes_end_message(Morb& m, std::string_view item, int16_t& status) {
  if (load_item(m, item, true, status)) transmitter_of(m).end_message(m, status);
}

}  // namespace morb
