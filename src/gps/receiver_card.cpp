#include "gps/receiver_card.hpp"

#include <algorithm>

#include "devices/io_ports.hpp"
#include "devices/line_helpers.hpp"
#include "console/console.hpp"
#include "console/prompts.hpp"
#include "gps/gps_link.hpp"

namespace morb {

namespace {

// Up to 1000 ms for the status register to say a byte is waiting.
bool wait_for_byte(GpsLink& link) { return link.io.wait_for_byte(link.config.gps_card_base, kCardWaitMs); }

}  // namespace

LineResult card_read_line(GpsLink& link, std::span<char> line) {
  const int capacity = int(line.size());
  for (;;) {  // START: an empty line
    std::fill(line.begin(), line.end(), ' ');
    int i = 1;
    bool restart = false;
    while (i <= capacity && !restart) {
      if (check_escape(link.console, false)) return kLineEscape;
      if (!wait_for_byte(link)) return i == 1 ? kLineTimeout : int16_t(1 - i);
      if (!wait_for_byte(link)) {
        restart = true;
        continue;
      }
      const uint8_t ch = uint8_t(link.io.port_in(link.config.gps_card_base));
      if (i == 1 && ch != '$') {
        restart = true;
      } else if (ch == kLineEnd) {
        return int16_t(i - 1);
      } else if (ch >= 0x20 && ch < 0x7F) {
        line[size_t(i - 1)] = char(ch);
        ++i;
      }
    }
    if (!restart) return int16_t(-capacity);
  }
}

}  // namespace morb
