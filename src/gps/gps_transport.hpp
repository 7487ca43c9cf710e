#pragma once
// How the receiver is connected: none, the receiver card on the bus (kind 1) or
// a serial port (kinds 2 and above). Chosen once from the kind; the reading
// opens, reads and closes through it without asking the kind again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "devices/line_helpers.hpp"
#include "devices/status.hpp"

namespace morb {

struct GpsLink;
struct GpsConfig;

// What a transport's read of one line gives.
struct TransportLine {
  // As line_read and card_read_line give it (kLineTimeout / kLineEscape for no
  // answer / ESC).
  LineResult count = kLineTimeout;
  size_t received = 0;  // the characters stored
  // When its first character arrived and the quiet on the line before it.
  LineTiming timing = {};
};

class GpsTransport {
 public:
  virtual ~GpsTransport() = default;
  // Opens the serial port (a card or no receiver needs none: status is left).
  // status 0, or -1 when the line setting was refused (the port is closed again);
  // an open port stays as it is and gives 0.
  virtual void open(GpsLink& link, Status& status) const = 0;
  // Closes what open opened.
  virtual void close(GpsLink& link) const = 0;
  // One NMEA line into line (filled with blanks first).
  virtual TransportLine read_line(GpsLink& link, std::span<char> line) const = 0;
  // Why the receiver could not be reached at all, when the platform knows.
  virtual std::string device_error(const GpsLink& link) const = 0;
};

// One character on the receiver's line (start, data, parity and stop bits), us.
int64_t gps_char_us(const GpsConfig& g);

// The transport of a receiver kind: 1 the card, 2 and above a serial port,
// below 1 none.
const GpsTransport& transport_of(int16_t kind);

}  // namespace morb
