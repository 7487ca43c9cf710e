#include "goes/goes_error_text.hpp"

#include "program/morb.hpp"

namespace morb {

namespace {

std::string_view sutron_text(int16_t code) {
  if (code & 1) return " Illegal command.";
  if (code & 2) return " Low voltage.";
  if (code & 4) return " Failsafe tripped";
  return " ";
}

std::string_view synergetics_text(int16_t code) {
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

}  // namespace

std::optional<std::string_view> error_text_for(int16_t model, int16_t code) {
  if (model == kModelSutron) return sutron_text(code);
  if (model == kModelSynergetics) return synergetics_text(code);
  return std::nullopt;
}

void goes_error_text(const Morb& m, int16_t code, LineBuffer& text) {
  if (auto t = error_text_for(m.goes.model, code)) {
    text.blank();
    text.put(1, *t);
  }
}

}  // namespace morb
