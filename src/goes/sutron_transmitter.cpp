#include "goes/sutron_transmitter.hpp"

#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "base/command_text.hpp"
#include "goes/schedule.hpp"
#include "goes/sutron_exchange.hpp"
#include "goes/sutron_setup.hpp"
#include "goes/sutron_status.hpp"

namespace morb {

namespace {

// Position 31 of the "?" answer holds the enable state.
constexpr int kEnabledPosition = 31;
// Past the end of the text: a message that did not fit, never to be sent.
constexpr int16_t kOverflowed = int16_t(FixedText<600>::kSize + 2);

}  // namespace

int16_t SutronTransmitter::model() const { return kModelSutron; }

bool SutronTransmitter::begin_initialise(Morb& m, int16_t&) {
  show_title(m.console, "*** INITIALIZATION OF SUTRON GOES TRANSMITTER ***");
  return true;
}

void SutronTransmitter::setup(Morb& m, int16_t& status) { sutron_setup(m, status); }

bool SutronTransmitter::check_ready(Morb& m, char&, int16_t& status) {
  transmit_window_wait(m, status);
  if (status == -1) return false;
  m.line_buffer.blank();
  m.line_buffer.put(1, "?");
  sutron_exchange(m, m.line_buffer.view(), m.message.text.chars, status);
  if (status <= 0) {
    status = -1;
  } else if (m.message.text.chars[kEnabledPosition - 1] == '1') {
    m.goes.transmitter_state = kTransmitterEnabled;
    status = 0;
  } else {
    m.goes.transmitter_state = kTransmitterNotEnabled;
    status = 1;
  }
  return true;
}

void SutronTransmitter::read_status(Morb& m, BufferRoom& room, int16_t& clock_difference,
                                    int16_t& status) {
  sutron_read_status(m, room, clock_difference, status);
}

void SutronTransmitter::start_message(Morb& m, int16_t message_number, int16_t&) {
  const bool met = message_number == 1;
  const bool holds_data = met ? m.goes.met_buffer_space != kMetUsableSize
                              : m.goes.bathy_buffer_space != kBathyUsableSize;
  m.message.text.blank();
  m.message.text.put(1, met ? "L2" : "L1");
  m.message.position = holds_data ? 4 : 3;
}

void SutronTransmitter::put_item(Morb& m, std::string_view item, bool, int16_t& status) {
  MessageText& msg = m.message;
  const int n = int(item.size());
  // An item that would run past the text is not cut: the whole load is refused,
  // so no truncated report goes out and the report stays unsent.
  if (msg.position < 1 || msg.position + n > FixedText<600>::kSize) {
    msg.position = kOverflowed;
    status = -1;
    return;
  }
  msg.text.put(msg.position, command_safe(item));
  msg.text.put(msg.position + n, " ");
  msg.position = int16_t(msg.position + n + 1);
}

void SutronTransmitter::end_message(Morb& m, int16_t& status) {
  m.pf.screen.new_line();
  if (m.message.position == kOverflowed) {
    status = -1;
    return;
  }
  int16_t exchange_status = 0;
  sutron_exchange(m, m.message.text.view(), m.line_buffer.chars, exchange_status);
  if (exchange_status == -1) status = -1;
}

}  // namespace morb
