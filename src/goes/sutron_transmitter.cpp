#include "goes/sutron_transmitter.hpp"

#include <algorithm>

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

std::string_view trim_blanks(std::string_view text) {
  text = trim_right(text);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

// Position 31 of the "?" answer holds the enable state.
constexpr int kEnabledPosition = 31;
// Past the end of the text: a message that did not fit, never to be sent.
constexpr int16_t kOverflowed = int16_t(FixedText<600>::kSize + 2);
constexpr int16_t kIllegalCommandBit = 1;
inline constexpr std::string_view kLoadDoesNotFitText = "The message does not fit the load command.";
inline constexpr std::string_view kNoLoadCodeText = "No error code came after the load command.";
inline constexpr std::string_view kNoStatusAfterLoadText = "No status answer after the load.";

}  // namespace

int16_t SutronTransmitter::model() const { return kModelSutron; }

bool SutronTransmitter::begin_initialise(TransmitterLink& link) {
  show_title(link.console, "*** INITIALIZATION OF SUTRON GOES TRANSMITTER ***");
  return true;
}

Status SutronTransmitter::setup(TransmitterLink& link) {
  return sutron_setup(link);
}

ReadyCheck SutronTransmitter::check_ready(TransmitterLink& link) {
  if (transmit_window_wait(link) == kWindowAborted) return {kWindowAborted, ' ', true};
  MessageText reply;
  const ExchangeResult length = sutron_exchange(link, "?", reply.text.chars);
  if (length <= 0) return {goes_status::kFailed, ' ', false};
  if (reply.text.chars[kEnabledPosition - 1] == '1') {
    link.goes.transmitter_state = kTransmitterEnabled;
    return {goes_status::kOk, ' ', false};
  }
  link.goes.transmitter_state = kTransmitterNotEnabled;
  return {goes_status::kNeedsInitialise, ' ', false};
}

Status SutronTransmitter::read_status(TransmitterLink& link, BufferRoom& room, int16_t& clock_difference) {
  return sutron_read_status(link, room, clock_difference);
}

Status SutronTransmitter::start_message(TransmitterLink& link, int16_t message_number) {
  link.load.text.blank();
  link.load.text.put(1, message_number == kMetMessage ? "L2" : "L1");
  link.load.position = slot_holds_data(link.goes, message_number) ? 4 : 3;
  return Status::kOk;
}

Status SutronTransmitter::put_item(TransmitterLink& link, std::string_view item, bool) {
  MessageText& msg = link.load;
  const int n = int(item.size());
  // An item that would run past the text is not cut: the whole load is refused,
  // so no truncated report goes out and the report stays unsent.
  if (msg.position < 1 || msg.position + n > FixedText<600>::kSize) {
    msg.position = kOverflowed;
    return Status::kFailed;
  }
  msg.text.put(msg.position, command_safe(item));
  msg.text.put(msg.position + n, " ");
  msg.position = int16_t(msg.position + n + 1);
  return Status::kOk;
}

LoadOutcome SutronTransmitter::end_message(TransmitterLink& link, int16_t message_number, int16_t length) {
  link.screen().new_line();
  if (link.load.position == kOverflowed) return {false, std::string(kLoadDoesNotFitText)};
  MessageText answer;
  ExchangeResult status = sutron_exchange(link, link.load.text.view(), answer.text.chars);
  if (status < 0) return {false, std::string(trim_blanks(sutron::kNoPromptText))};
  // The error code after the returning prompt is the transmitter's word on the
  // load: the illegal-command bit says it refused the text (a buffer too full).
  const std::optional<int16_t> code = sutron_code_after_prompt(answer.text.chars, status);
  if (!code) return {false, std::string(kNoLoadCodeText)};
  if (*code & kIllegalCommandBit) return {false, std::string(trim_blanks(sutron_error_text(*code)))};
  // The free room read back ("?", one short exchange) must have fallen by the text.
  MessageText reply;
  status = sutron_exchange(link, "?", reply.text.chars);
  GoesConfig unchanged = link.goes;  // only the room is wanted here
  BufferRoom room;
  if (status < 0 || !read_sutron_status_reply(reply.text.view().substr(0, size_t(status)), unchanged, room))
    return {false, std::string(kNoStatusAfterLoadText)};
  return outcome_from_room(link.goes, message_number, room, length);
}

size_t SutronTransmitter::loaded_length(std::string_view text) const {
  // The load command goes out without its trailing blanks.
  return trim_right(text).size();
}

std::optional<std::string_view> SutronTransmitter::error_text(int16_t code) const {
  return sutron_error_text(code);
}

}  // namespace morb
