#pragma once
// GoesConfig and CFGOES.CFG (placeholder until the GOES configuration lands).
#include <cstdint>

namespace morb {

struct GoesConfig {
  int16_t transmitter_state = 0;  // 1 enabled, 0 not enabled, -1 no transmitter in use
  int16_t adopt_buffer_sizes = 0;
};

}  // namespace morb
