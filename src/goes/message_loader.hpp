#pragma once
// Loading one report into the transmitter, item by item:
//   goes_prepare_send; if status 0: goes_start_message, goes_add_group for every
//   item but the last, goes_end_message for the last; then com_close whatever
//   happened. The report counts as sent only when status is still 0 at the end.
#include <cstdint>
#include <string_view>

namespace morb {

struct TransmitterLink;

// Checks that the transmitter is ready (the status listing on the screen, no
// pause) and that the slot's buffer has room for length characters.
// label: the report's name for the operator ("MET", "BATHY", "TESAC");
// message_number: 1 the MET slot, anything else the BATHY slot.
// status (out): 0 go ahead; -2 not enough room; otherwise the listing's status.
// Every refusal ends with "Transmission aborted.", a beep and a key wait.
void goes_prepare_send(TransmitterLink& link, std::string_view label, int16_t message_number, int16_t length,
                       int16_t& status);

// Starts the message in the slot message_number (the model's buffer selection).
// status -1 when the transmitter cannot take a message now.
void goes_start_message(TransmitterLink& link, int16_t message_number, int16_t& status);

// One item of the message, and the last item with the completion of the load.
// Trailing blanks of item are dropped. status is the caller's: left as it is on
// success, -1 when the load failed. A load that has failed (status not 0) takes
// nothing more. An item with a control byte (below 0x20: CR, ETX, ...) or one
// that would not fit the load command is refused with a line on the screen and
// ends the load with status -1, so text from a data file can never end or change
// a transmitter command.
void goes_add_group(TransmitterLink& link, std::string_view item, int16_t& status);
void goes_end_message(TransmitterLink& link, std::string_view item, int16_t& status);

}  // namespace morb
