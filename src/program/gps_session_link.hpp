#pragma once
// The interactive session sets the PC clock from the GPS receiver with the
// reading's own screen (echo of the sentences, "PC clock SET", a key wait on
// failure): gps_open, gps_set_clock, gps_close. A test puts its own reading in
// here; with nothing put in, the session uses the GPS reading itself.
#include <cstdint>

#include "devices/status.hpp"

namespace morb {

struct Morb;

class GpsSessionLink {
 public:
  virtual ~GpsSessionLink() = default;
  // Opens the receiver's port when its kind needs one; the status is changed only
  // when the port is (or already was) open: 0, or -1 from the line setting;
  // otherwise incoming is returned.
  virtual Status open(Morb& m, Status incoming) = 0;
  // The whole GPS reading, given the status so far; mode 0 interactive, 1 quiet.
  // 0 when a time was read (the clock is set when the fix and the plausibility
  // rule allow it), -999 no answer, -1000 ESC, above 0 an unparsable sentence's
  // length.
  virtual Status set_clock(Morb& m, int16_t mode, Status incoming) = 0;
  // Closes the port if open() opened it.
  virtual void close(Morb& m) = 0;
};

}  // namespace morb
