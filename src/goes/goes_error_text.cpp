#include "goes/goes_error_text.hpp"

#include "goes/transmitter.hpp"

namespace morb {

std::string_view sutron_error_text(int16_t code) {
  if (code & 1) return " Illegal command.";
  if (code & 2) return " Low voltage.";
  if (code & 4) return " Failsafe tripped";
  return " ";
}

std::string_view synergetics_error_text(int16_t code) {
  switch (code) {
    case 0: return " ";
    case 1: return "Incorrect transmission time.";
    case 18: return "GOES channel read-back error.";
    case 19: return "Circular buffer fill error.";
    case 20: return "Incorrect transmitter status.";
    case 21: return "Two transmissions within 70 seconds.";
    case 22: return "No \"synthesizer on\" acknowledgment.";
    case 23: return "No \"power amplifier on\" acknowledgment.";
    case 24: return "Phase-lock not achieved within 1 second.";
    case 29: return "Battery < 10.5 V during transmission.";
    default: return "Unknown error code.";
  }
}

void goes_error_text(const TransmitterLink& link, int16_t code, LineBuffer& text) {
  if (auto t = transmitter_of(link).error_text(code)) {
    text.blank();
    text.put(1, *t);
  }
}

}  // namespace morb
