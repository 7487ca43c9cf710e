#include "goes/sutron_transmitter.hpp"

#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "base/command_text.hpp"
#include "goes/goes_error_text.hpp"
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

bool SutronTransmitter::begin_initialise(TransmitterLink& link, int16_t&) {
  show_title(link.console, "*** INITIALIZATION OF SUTRON GOES TRANSMITTER ***");
  return true;
}

void SutronTransmitter::setup(TransmitterLink& link, int16_t& status) { sutron_setup(link, status); }

bool SutronTransmitter::check_ready(TransmitterLink& link, char&, int16_t& status) {
  transmit_window_wait(link, status);
  if (status == -1) return false;
  MessageText reply;
  sutron_exchange(link, "?", reply.text.chars, status);
  if (status <= 0) {
    status = -1;
  } else if (reply.text.chars[kEnabledPosition - 1] == '1') {
    link.goes.transmitter_state = kTransmitterEnabled;
    status = 0;
  } else {
    link.goes.transmitter_state = kTransmitterNotEnabled;
    status = 1;
  }
  return true;
}

void SutronTransmitter::read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference,
                                    int16_t& status) {
  sutron_read_status(link, room, clock_difference, status);
}

void SutronTransmitter::start_message(TransmitterLink& link, int16_t message_number, int16_t&) {
  const bool met = message_number == 1;
  const bool holds_data = met ? link.goes.met_buffer_space != kMetUsableSize
                              : link.goes.bathy_buffer_space != kBathyUsableSize;
  link.load.text.blank();
  link.load.text.put(1, met ? "L2" : "L1");
  link.load.position = holds_data ? 4 : 3;
}

void SutronTransmitter::put_item(TransmitterLink& link, std::string_view item, bool, int16_t& status) {
  MessageText& msg = link.load;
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

void SutronTransmitter::end_message(TransmitterLink& link, int16_t& status) {
  link.screen().new_line();
  if (link.load.position == kOverflowed) {
    status = -1;
    return;
  }
  int16_t exchange_status = 0;
  LineBuffer answer;  // not examined
  sutron_exchange(link, link.load.text.view(), answer.chars, exchange_status);
  if (exchange_status == -1) status = -1;
}

std::optional<std::string_view> SutronTransmitter::error_text(int16_t code) const {
  return sutron_error_text(code);
}

}  // namespace morb
