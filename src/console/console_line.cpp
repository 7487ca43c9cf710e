#include "console/console_line.hpp"

#include "program/morb.hpp"

namespace morb {

void console_line(Morb& m, std::string_view text) {
  m.pf.screen.new_line();
  m.pf.screen.write_plain(text);
}

}  // namespace morb
