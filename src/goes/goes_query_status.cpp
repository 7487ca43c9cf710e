#include "goes/goes_query_status.hpp"

#include <string>

#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "goes/gps_clock_link.hpp"
#include "goes/transmitter.hpp"

namespace morb {

Status goes_query_status(TransmitterLink& link, int16_t& clock_difference) {
  if (link.system.gps_enabled() && link.gps_clock != nullptr) link.gps_clock->set_clock_quietly();
  show_banner(link.console);
  link.console.listing.write_line(" " + std::string(trim_right(link.goes.name)) +
                       " transmitter software selected.  Getting complete status.");
  link.console.listing.write_line("");

  BufferRoom room;
  const bool read = ok(transmitter_of(link).read_status(link, room, clock_difference));
  link.goes.status_read = read;
  if (read) apply_buffer_room(link.goes, room.bathy, room.met);
  if (link.com().com_is_open(link.goes.port)) link.com().com_close(link.goes.port, 0);
  return read ? Status::kOk : Status::kFailed;
}

}  // namespace morb
