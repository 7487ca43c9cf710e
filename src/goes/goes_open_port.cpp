#include "goes/goes_open_port.hpp"

#include <fmt/format.h>

#include "goes/transmitter_link.hpp"

namespace morb {

void goes_open_port(TransmitterLink& link) {
  const GoesConfig& g = link.goes;
  if (link.com().com_is_open(g.port)) link.com().com_close(g.port, 0);
  if (g.port == 1 && g.board_channel > 0) link.com().com_select_board_channel(g.board_channel);
  // A refused setting shows up later as a missing prompt.
  link.com().com_set_line(g.port, g.line_rate, g.parity, g.stop_bits, g.data_bits);
  link.com().com_open(g.port);
  link.com().com_set_dtr(g.port, 1);
}

bool goes_port_lost_for_good(const TransmitterLink& link) { return link.com().com_error_lasting(link.goes.port); }

std::string goes_waiting_line(int16_t port) {
  return fmt::format(" Waiting for an answer on port{:2} (Hit ESC to abort)", port);
}

}  // namespace morb
