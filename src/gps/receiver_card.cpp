#include "gps/receiver_card.hpp"

#include <algorithm>

#include "devices/io_ports.hpp"
#include "devices/line_helpers.hpp"
#include "console/console.hpp"
#include "console/prompts.hpp"
#include "gps/gps_link.hpp"
#include "gps/gps_transport.hpp"

namespace morb {

namespace {

// Up to 1000 ms for the status register to say a byte is waiting.
bool wait_for_byte(GpsLink& link) { return link.io.wait_for_byte(link.config.gps_card_base, kCardWaitMs); }

}  // namespace

LineResult card_read_line(GpsLink& link, std::span<char> line, LineTiming* timing) {
  const int64_t char_us = gps_char_us(link.config);
  const int capacity = int(line.size());
  // Up to the "$": the byte after the longest quiet is where the line began.
  LineTiming began{0, -1};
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
      // Each byte a character time before the next one of the same read.
      const CardByteTime came = link.io.last_taken(uint16_t(link.config.gps_card_base));
      const int64_t at_us = came.read_us != 0 ? came.read_us - came.behind * char_us : link.console.clock.monotonic_us();
      if (i == 1 && at_us - link.card_last_at_us > began.quiet_before_us) began = {at_us, at_us - link.card_last_at_us};
      if (i == 1 && ch == '$' && timing != nullptr) *timing = began;
      link.card_last_at_us = at_us;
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
