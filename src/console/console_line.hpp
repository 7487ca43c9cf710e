#pragma once
// A record on the console, as the transmitter dialogues write their progress and
// failure lines: a new line, then the text as given.
#include <string_view>

namespace morb {

struct Morb;

void console_line(Morb& m, std::string_view text);

}  // namespace morb
