#pragma once
// The GPS reading on the owner's records: the link a reading sees, made from
// Morb, and the reading's steps as the transmitter code calls them.
#include <cstdint>

#include "devices/status.hpp"

#include "goes/gps_clock_link.hpp"
#include "gps/gps_link.hpp"

namespace morb {

struct Morb;

// The GPS configuration, the receiver's line (its transport chosen from the
// kind), the console, the clock record, the work position and the GPS state of m.
GpsLink gps_link_of(Morb& m);

// gps_open, gps_set_clock and gps_close of the GPS reading on m. Each is given
// the status so far and returns it as the reading leaves it (gps_open keeps it
// when the receiver's kind needs no port).
Status gps_open(Morb& m, Status incoming);
Status gps_set_clock(Morb& m, int16_t mode, Status incoming);
void gps_close(Morb& m);

// The quiet GPS clock setting of the transmitter status read, on m's receiver.
class QuietGpsClock : public GpsClockLink {
 public:
  explicit QuietGpsClock(Morb& m) : m_(m) {}
  void set_clock_quietly() override;
  bool took_time() const override;
  bool confirm_step(int64_t transmitter_ahead_s) override;

 private:
  Morb& m_;
};

}  // namespace morb
