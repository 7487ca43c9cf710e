#include "goes/goes_open_port.hpp"

#include "program/morb.hpp"

namespace morb {

void goes_open_port(Morb& m) {
  const GoesConfig& g = m.goes;
  if (m.com.com_is_open(g.port)) m.com.com_close(g.port, 0);
  if (g.port == 1 && g.board_channel > 0) m.com.com_select_board_channel(g.board_channel);
  int16_t status = 0;  // a refused setting shows up later as a missing prompt
  m.com.com_set_line(g.port, g.line_rate, g.parity, g.stop_bits, g.data_bits, status);
  m.com.com_open(g.port);
  m.com.com_set_dtr(g.port, 1);
}

}  // namespace morb
