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

void card_read_line(GpsLink& link, std::span<char> line, int16_t& count) {
  const int capacity = int(line.size());
  for (;;) {  // START: an empty line
    std::fill(line.begin(), line.end(), ' ');
    count = 0;
    int i = 1;
    bool restart = false;
    while (i <= capacity && !restart) {
      if (check_escape(link.console, false)) {
        count = kLineEscape;
        return;
      }
      if (!wait_for_byte(link)) {
        count = i == 1 ? kLineTimeout : int16_t(1 - i);
        return;
      }
      if (!wait_for_byte(link)) {
        restart = true;
        continue;
      }
      int16_t value = 0;
      link.io.port_in(link.config.gps_card_base, value);
      const uint8_t ch = uint8_t(value);
      if (i == 1 && ch != '$') {
        restart = true;
      } else if (ch == kLineEnd) {
        count = int16_t(i - 1);
        return;
      } else if (ch >= 0x20 && ch < 0x7F) {
        line[size_t(i - 1)] = char(ch);
        ++i;
      }
    }
    if (!restart) {
      count = int16_t(-capacity);
      return;
    }
  }
}

}  // namespace morb
