#pragma once
// Loading a message into the Synergetics transmitter: the buffer is selected in
// run mode and takes the items directly on the line, ended by ETX. The port stays
// open from the selection to the caller's com_close.
#include <cstdint>
#include <string_view>

namespace morb {

struct TransmitterLink;

inline constexpr std::string_view kNotInRunModeText = "GOES is not in RUN mode.  Transmission aborted.";

// Opens the port and asks the mode (shown as " GOES in mode X"). In run mode:
// "ENTER.MET.TEXT" for message number 1, else "ENTER.BATHY.TEXT", then "DATA "
// without a carriage return, 100 ms after each; status 0. Otherwise the operator
// is told and status is -1, with nothing sent.
void synergetics_select_buffer(TransmitterLink& link, int16_t message_number, int16_t& status);

// One item (trailing blanks removed), followed by a blank unless it is the last;
// control bytes go out as blanks, so a data file can not end the text early.
void synergetics_put_item(TransmitterLink& link, std::string_view item, bool last);

// ETX after the last item, then 500 ms. status -1 when the line did not take it,
// else left as it was.
void synergetics_end_message(TransmitterLink& link, int16_t& status);

}  // namespace morb
