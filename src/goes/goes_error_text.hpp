#pragma once
// The texts of the transmitter's last error code, as the status listing shows them.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/message_text.hpp"

namespace morb {

struct TransmitterLink;

// Sutron: by the bits of the code (illegal command, low voltage, failsafe
// tripped; the first set bit wins).
std::string_view sutron_error_text(int16_t code);
// Synergetics: by the value.
std::string_view synergetics_error_text(int16_t code);

// text := the configured transmitter's text for code, blank-filled; left
// unchanged for a model without error texts.
void goes_error_text(const TransmitterLink& link, int16_t code, LineBuffer& text);

}  // namespace morb
