#pragma once
// Loading one report into the transmitter: load_message checks that the
// transmitter is ready and has room for exactly the characters the report adds to
// its buffer, checks every item, hands the items over and completes the load, and
// takes the transmitter's word that it took the whole text. A report counts as
// sent only when the load was confirmed.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/message_item.hpp"
#include "devices/status.hpp"

namespace morb {

struct GoesConfig;
struct TransmitterLink;

struct LoadResult {
  // 0 loaded and confirmed; -2 not enough room; -1 refused, failed or not
  // confirmed; otherwise the status listing's.
  Status status = Status::kFailed;
  bool confirmed = false;
  std::string error_text;  // why it was refused or not confirmed, as the operator was told
};

// Checks that the transmitter is ready (the status listing on the screen, no
// pause) and that the slot's buffer has room for length characters.
// label: the report's name for the operator ("MET", "BATHY", "TESAC");
// message_number: 1 the MET slot, anything else the BATHY slot.
// Returns 0 go ahead; -2 not enough room; otherwise the listing's status.
// Every refusal ends with "Transmission aborted.", a beep and a key wait.
Status goes_prepare_send(TransmitterLink& link, std::string_view label, int16_t message_number, int16_t length);

// The length of the message itself: the items without their trailing blanks
// joined by one blank, counted as the model's transmitter stores them. The
// transmission log gives it as a load's length.
int16_t message_length(int16_t model, std::span<const MessageItem> items);

// The characters the items add to the slot's buffer as it stands in GoesConfig,
// the room shown as needed: message_length, and one joining blank before it when
// the buffer already holds data.
int16_t loaded_length(const GoesConfig& goes, int16_t message_number, std::span<const MessageItem> items);

// Why the items may not go to the transmitter: the first byte outside printable
// ASCII (0x20 to 0x7E), with the item and the position in it, so that text from a
// data file can never end or change a transmitter command; nullopt when every
// byte is printable.
std::optional<std::string> refused_item(std::span<const MessageItem> items);

// After goes_prepare_send said go ahead: checks every item before anything goes
// out, starts the message, hands the items over (each echoed on the screen),
// completes the load and takes the transmitter's word. A refused or unconfirmed
// load is told to the operator (its reason on the screen and the trace, then
// "Transmission aborted.", a beep and a key wait). The port is left to the caller.
LoadResult goes_load_items(TransmitterLink& link, int16_t message_number, std::span<const MessageItem> items);

// Called once the transmitter is ready and has room, before the first byte of
// the load: empty to go ahead, else the line that says why nothing is loaded.
using BeforeLoad = std::function<std::string()>;

// The whole load of one report: goes_prepare_send with loaded_length, then
// before_load (when given), then goes_load_items; the transmitter port is closed
// whatever happened. A load before_load stops is refused as goes_load_items
// refuses an item.
LoadResult load_message(TransmitterLink& link, std::string_view label, int16_t message_number,
                        std::span<const MessageItem> items, const BeforeLoad& before_load = {});

}  // namespace morb
