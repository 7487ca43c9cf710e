#pragma once
// Loading a message into the Synergetics transmitter: the buffer is selected in
// run mode and takes the items directly on the line, ended by ETX. The port stays
// open from the selection to the caller's com_close.
#include <cstdint>
#include <string_view>

#include "goes/transmitter.hpp"

namespace morb {

struct TransmitterLink;

inline constexpr std::string_view kNotInRunModeText = "GOES is not in RUN mode.  Transmission aborted.";

// Opens the port and asks the mode (shown as " GOES in mode X"). In run mode:
// "ENTER.MET.TEXT" for message number 1, else "ENTER.BATHY.TEXT", then "DATA "
// without a carriage return, 100 ms after each; 0. Otherwise the operator is told
// and -1 is returned, with nothing sent.
Status synergetics_select_buffer(TransmitterLink& link, int16_t message_number);

// One item (trailing blanks removed), followed by a blank unless it is the last;
// control bytes go out as blanks, so a data file can not end the text early.
void synergetics_put_item(TransmitterLink& link, std::string_view item, bool last);

// ETX after the last item, then 500 ms; then the free room read back ("l"): the
// load is confirmed when the slot's buffer space fell by exactly length. The
// dialogue has no answer to the text itself.
LoadOutcome synergetics_end_message(TransmitterLink& link, int16_t message_number, int16_t length);

}  // namespace morb
