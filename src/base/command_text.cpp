/*
 * Blanks control bytes one for one, so the length stays; bytes from 0x80 up pass unchanged.
 */
#include "base/command_text.hpp"

#include <cstdint>

namespace morb {

std::string command_safe(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) c = ' ';
  return out;
}

}  // namespace morb
