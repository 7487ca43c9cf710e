#include "goes/transmitter.hpp"

#include <fmt/format.h>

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

LoadOutcome outcome_from_room(const GoesConfig& goes, int16_t message_number, const BufferRoom& room, int16_t length) {
  const int32_t before = buffer_space_of(goes, message_number);
  const int32_t reported = message_number == kMetMessage ? room.met : room.bathy;
  const int32_t taken = before - space_from_room(goes, message_number, reported);
  if (taken == length) return {true, {}};
  return {false, fmt::format("The buffer took {} of the {} characters.", taken, length)};
}

Transmitter& transmitter_of(const TransmitterLink& link) { return transmitter_for(link.goes.model); }

}  // namespace morb
