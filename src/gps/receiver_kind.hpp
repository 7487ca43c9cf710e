#pragma once
// One GPS receiver kind (the kind of CFGPS.CFG) behind one interface; the reading
// loop of gps_read_fix asks the receiver for one attempt's time and position.
#include <cstdint>

#include "devices/status.hpp"
#include "gps/gps_link.hpp"

namespace morb {

class GpsReceiver {
 public:
  virtual ~GpsReceiver() = default;
  // One attempt: the fix as the receiver gives it, starting from fix (what the
  // reading had before), and status (0 success; -999 no answer; -1000 ESC;
  // otherwise as the kind's protocol leaves it). The PC clock reading of the
  // attempt is in link.clock_record and fix.calendar. time_read false: the
  // receiver's time could not be read whole, so the clock must not be set from
  // it; true when the reading loop's own rules (fix, status, plausibility) decide.
  virtual GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const = 0;
  // False for the kinds that have no receiver to read.
  virtual bool reads_anything() const { return true; }
};

// The receiver of a kind: 1, 2 and 7 NMEA, 3, 4, 6 and 8 their query protocols;
// 0, 5 and the kinds outside 0-8 read nothing.
const GpsReceiver& receiver_of(int16_t kind);

}  // namespace morb
