#include "goes/transmitter.hpp"

#include "goes/null_transmitter.hpp"
#include "goes/sutron_transmitter.hpp"
#include "goes/synergetics_transmitter.hpp"

namespace morb {

Transmitter& transmitter_for(int16_t model) {
  static SutronTransmitter sutron;
  static SynergeticsTransmitter synergetics;
  static NullTransmitter none;
  switch (model) {
    case kModelSutron:
      return sutron;
    case kModelSynergetics:
      return synergetics;
    default:
      return none;
  }
}

Transmitter& transmitter_of(const TransmitterLink& link) { return transmitter_for(link.goes.model); }

}  // namespace morb
