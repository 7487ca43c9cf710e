#pragma once
// The texts of the transmitter's last error code, as the status listing shows them.
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/message_text.hpp"

namespace morb {

struct Morb;

// Sutron: by the bits of the code (illegal command, low voltage, failsafe
// tripped; the first set bit wins). Synergetics: by the value. nullopt for any
// other model.
std::optional<std::string_view> error_text_for(int16_t model, int16_t code);

// text := the text for the configured model, blank-filled; left unchanged for a
// model without error texts.
void goes_error_text(const Morb& m, int16_t code, LineBuffer& text);

}  // namespace morb
