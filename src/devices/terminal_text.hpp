#pragma once
// Bytes for the operator's terminal. The screen holds whatever the data files
// held; only printable ASCII reaches the terminal, so an escape sequence or a NUL
// in a file can neither drive the terminal nor cut what it shows.
#include <string>
#include <string_view>

#include "devices/screen_buffer.hpp"

namespace morb {

// One cell's character as the terminal shows it: printable ASCII as it is, a NUL
// (a cell never written) as a blank, any other byte as '?'.
char shown_glyph(char ch);

// A line printed beside the screen (an error line): every byte as shown_glyph
// shows it, line ends kept.
std::string shown_text(std::string_view text);

// What is left on the terminal when the program ends: the page's rows as the
// screen showed them, trailing blanks and blank rows at the end removed, each row
// ended by a line end.
std::string last_screen_text(const ScreenBuffer& screen, int page);

}  // namespace morb
