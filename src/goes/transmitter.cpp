#include "goes/transmitter.hpp"

#include "driver/morb.hpp"
#include "goes/sutron_transmitter.hpp"

namespace morb {

Transmitter& transmitter_for(int16_t model) {
  static SutronTransmitter sutron;
  static NoTransmitter none;
  switch (model) {
    case kModelSutron:
      return sutron;
    default:  // the Synergetics model joins here with its dialogues
      return none;
  }
}

Transmitter& transmitter_of(const Morb& m) { return transmitter_for(m.goes.model); }

}  // namespace morb
