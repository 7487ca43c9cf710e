#pragma once
// How the receiver is connected: none, the receiver card on the bus (kind 1) or
// a serial port (kinds 2 and above). Chosen once from the kind; the reading
// opens, reads and closes through it without asking the kind again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "devices/status.hpp"

namespace morb {

struct GpsLink;

class GpsTransport {
 public:
  virtual ~GpsTransport() = default;
  // Opens the serial port (a card or no receiver needs none: status is left).
  // status 0, or -1 when the line setting was refused (the port is closed again);
  // an open port stays as it is and gives 0.
  virtual void open(GpsLink& link, Status& status) const = 0;
  // Closes what open opened.
  virtual void close(GpsLink& link) const = 0;
  // One NMEA line into line (filled with blanks first). count as line_read and
  // card_read_line give it (-999 / -1000 for no answer / ESC); received: the
  // characters stored.
  virtual void read_line(GpsLink& link, std::span<char> line, int16_t& count,
                         size_t& received) const = 0;
  // Why the receiver could not be reached at all, when the platform knows.
  virtual std::string device_error(const GpsLink& link) const = 0;
};

// The transport of a receiver kind: 1 the card, 2 and above a serial port,
// below 1 none.
const GpsTransport& transport_of(int16_t kind);

}  // namespace morb
