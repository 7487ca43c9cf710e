#include "console/console_line.hpp"

#include <algorithm>
#include <string>

#include "console/console.hpp"

namespace morb {

void console_line(Console& con, std::string_view text) {
  con.screen.new_line();
  con.screen.write_plain(text);
}

void console_wrapped(Console& con, std::string_view text) {
  constexpr size_t kWidth = 80;
  constexpr std::string_view kIndent = "    ";
  std::string_view indent;
  while (indent.size() + text.size() > kWidth) {
    const size_t room = kWidth - indent.size();
    size_t cut = text.rfind(' ', room);
    if (cut == std::string_view::npos || cut == 0) cut = room;  // one word wider than the line
    console_line(con, std::string(indent) + std::string(text.substr(0, cut)));
    text.remove_prefix(cut);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    indent = kIndent;
  }
  console_line(con, std::string(indent) + std::string(text));
}

}  // namespace morb
