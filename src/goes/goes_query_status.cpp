#include "goes/goes_query_status.hpp"

#include <string>

#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/gps_clock_link.hpp"
#include "goes/transmitter.hpp"

namespace morb {

void goes_query_status(Morb& m, int16_t& status, int16_t& clock_difference) {
  if (m.system.gps_enabled() && m.gps_clock != nullptr) m.gps_clock->set_clock_quietly(m);
  show_banner(m.console);
  m.console.listing.write_line(" " + std::string(trim_right(m.goes.name)) +
                       " transmitter software selected.  Getting complete status.");
  m.console.listing.write_line("");

  BufferRoom room;
  transmitter_of(m).read_status(m, room, clock_difference, status);
  if (status == 0) {
    apply_buffer_room(m.goes, room.bathy, room.met);
  } else {
    status = -1;
  }
  if (m.com.com_is_open(m.goes.port)) m.com.com_close(m.goes.port, 0);
}

}  // namespace morb
