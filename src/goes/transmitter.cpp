#include "goes/transmitter.hpp"

#include "program/morb.hpp"
#include "goes/sutron_transmitter.hpp"
#include "goes/synergetics_transmitter.hpp"

namespace morb {

Transmitter& transmitter_for(int16_t model) {
  static SutronTransmitter sutron;
  static SynergeticsTransmitter synergetics;
  static NoTransmitter none;
  switch (model) {
    case kModelSutron:
      return sutron;
    case kModelSynergetics:
      return synergetics;
    default:
      return none;
  }
}

Transmitter& transmitter_of(const Morb& m) { return transmitter_for(m.goes.model); }

}  // namespace morb
