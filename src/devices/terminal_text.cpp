#include "devices/terminal_text.hpp"

namespace morb {

char shown_glyph(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c == 0) return ' ';
  return (c >= 0x20 && c < 0x7F) ? ch : '?';
}

std::string shown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) out += ch == '\n' ? '\n' : shown_glyph(ch);
  return out;
}

std::string last_screen_text(const ScreenBuffer& screen, int page) {
  std::string out;
  std::size_t kept = 0;  // length up to the end of the last row that shows something
  for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
    std::string line;
    for (char ch : screen.row_text(r, page)) line += shown_glyph(ch);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
    if (!line.empty()) kept = out.size();
  }
  // An empty screen still leaves one line end, as a blank last screen always did.
  out.resize(kept == 0 ? 1 : kept);
  return out;
}

}  // namespace morb
