#pragma once
// A record on the console, as the transmitter dialogues write their progress and
// failure lines: a new line, then the text as given.
#include <string_view>

namespace morb {

struct Console;

void console_line(Console& con, std::string_view text);

}  // namespace morb
