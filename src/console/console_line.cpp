#include "console/console_line.hpp"

#include "console/console.hpp"

namespace morb {

void console_line(Console& con, std::string_view text) {
  con.screen.new_line();
  con.screen.write_plain(text);
}

}  // namespace morb
