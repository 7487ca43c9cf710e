#include "goes/message_loader.hpp"

#include <fmt/format.h>

#include <functional>
#include <string>

#include "goes/goes_config.hpp"
#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "console/console_line.hpp"
#include "console/listing.hpp"
#include "goes/status_listing.hpp"
#include "goes/transmitter.hpp"
#include "base/number_fields.hpp"

namespace morb {

namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastPrintable = 0x7E;
inline constexpr std::string_view kAbortedText = "Transmission aborted.";
inline constexpr std::string_view kDoesNotFitText = "the message would not fit the load command.";

// The operator reads why, also on the trace, before the listing clears the screen.
LoadResult refuse(TransmitterLink& link, std::string line, Status status = Status::kFailed) {
  console_line(link.console, line);
  link.console.trace.write_line(line);
  show_message(link.console, kAbortedText, 0, 1);
  return {status, false, std::move(line)};
}

Status prepare_send(TransmitterLink& link, std::string_view label, int16_t message_number,
                    const std::function<int16_t()>& length_now) {
  show_banner(link.console);
  link.screen().write_plain(fmt::format(" Setting up to send {} data to {}", label, link.goes.name));
  link.screen().new_line();
  // A screen listing always opens, so its status always stands.
  Status status = goes_status_listing(link, listing::kScreen, goes_status::kOk, 0);
  if (status == goes_status::kOk) {
    // Counted after the listing: it tells whether the buffer already holds data.
    const int16_t length = length_now();
    const int16_t room = buffer_space_of(link.goes, message_number);
    // The listing leaves the cursor at the end of its last record.
    link.screen().new_line();
    link.screen().write_plain(" Buffer space needed is:" + format_int_field(length, 4, 1) +
                              "   Available is:" + format_int_field(room, 4, 1));
    link.screen().new_line();
    link.screen().new_line();
    if (length <= room) {
      delay_ms(link.clock(), link.system.message_delay_ms());
      show_title(link.console, "Sending message to transmitter.");
      return status;
    }
    link.screen().new_line();
    link.screen().write("Inadequate space buffer.", link.console.colours.fg, link.console.colours.bg);
    link.screen().new_line();
    status = goes_status::kNoRoom;
  }
  show_message(link.console, kAbortedText, 0, 1);
  return status;
}

}  // namespace

Status goes_prepare_send(TransmitterLink& link, std::string_view label, int16_t message_number, int16_t length) {
  return prepare_send(link, label, message_number, [length] { return length; });
}

int16_t message_length(int16_t model, std::span<const MessageItem> items) {
  const size_t n = transmitter_for(model).loaded_length(joined_items(items));
  return int16_t(std::min<size_t>(n, INT16_MAX));
}

int16_t loaded_length(const GoesConfig& goes, int16_t message_number, std::span<const MessageItem> items) {
  const int16_t n = message_length(goes.model, items);
  // The joining blank goes in only before some text.
  const bool joined = n > 0 && n < INT16_MAX && slot_holds_data(goes, message_number);
  return int16_t(n + (joined ? 1 : 0));
}

std::optional<std::string> refused_item(std::span<const MessageItem> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string_view text = trim_right(items[i].text);
    for (size_t p = 0; p < text.size(); ++p) {
      const uint8_t c = uint8_t(text[p]);
      if (c < kFirstPrintable || c > kLastPrintable)
        return fmt::format(" Report item refused: item {} holds character {} at position {}.  Load stopped.", i + 1,
                           int(c), p + 1);
    }
  }
  return std::nullopt;
}

LoadResult goes_load_items(TransmitterLink& link, int16_t message_number, std::span<const MessageItem> items) {
  // Nothing goes out before every item is known to be good: a Synergetics text
  // has no way to be withdrawn once begun.
  if (auto reason = refused_item(items)) return refuse(link, std::move(*reason));
  Transmitter& transmitter = transmitter_of(link);
  const int16_t length = loaded_length(link.goes, message_number, items);
  if (!ok(transmitter.start_message(link, message_number)))
    return {Status::kFailed, false, "The transmitter can not take a message now."};
  for (size_t i = 0; i < items.size(); ++i) {
    const bool last = i + 1 == items.size();
    const std::string_view text = trim_right(items[i].text);
    if (!ok(transmitter.put_item(link, text, last)))
      return refuse(link, fmt::format(" Report item refused: {}  Load stopped.", kDoesNotFitText));
    link.screen().write_plain(text);
    if (!last) link.screen().write_plain(" ");
    if (!last && items[i].new_line_after) link.screen().new_line();
  }
  LoadOutcome outcome = transmitter.end_message(link, message_number, length);
  if (!outcome.confirmed)
    return refuse(link, fmt::format(" Load not confirmed: {}", outcome.error_text));
  if (!items.empty() && items.back().new_line_after) link.screen().new_line();
  return {Status::kOk, true, {}};
}

LoadResult load_message(TransmitterLink& link, std::string_view label, int16_t message_number,
                        std::span<const MessageItem> items, const BeforeLoad& before_load) {
  const Status status =
      prepare_send(link, label, message_number, [&] { return loaded_length(link.goes, message_number, items); });
  LoadResult result{status, false, {}};
  if (status == goes_status::kOk) {
    std::string stopped = before_load ? before_load() : std::string();
    result = stopped.empty() ? goes_load_items(link, message_number, items) : refuse(link, std::move(stopped));
  }
  link.com().com_close(link.goes.port, 0);
  return result;
}

}  // namespace morb
