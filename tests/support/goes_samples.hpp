#pragma once
// The transmitter link most tests use: a Sutron on port 0 at 9600 bit/s, 8N1.
#include "goes/goes_config.hpp"

namespace morb::test {

inline void sample_sutron_link(GoesConfig& g) {
  g.port = 0;
  g.line_rate = 9600;
  g.parity = 4;
  g.stop_bits = 1;
  g.data_bits = 8;
  g.model = kModelSutron;
  g.name = "SUTRON              ";
}

}  // namespace morb::test
