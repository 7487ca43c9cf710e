#pragma once
// A record on the console, as the transmitter dialogues write their progress and
// failure lines: a new line, then the text as given.
#include <string_view>

namespace morb {

struct Console;

void console_line(Console& con, std::string_view text);

// console_line for a text that may be longer than the screen is wide: broken at
// blanks into lines of at most 80 columns, the lines after the first indented.
void console_wrapped(Console& con, std::string_view text);

}  // namespace morb
