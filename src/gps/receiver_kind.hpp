#pragma once
// One GPS receiver kind (the kind of CFGPS.CFG) behind one interface; the reading
// loop of gps_read_fix asks the receiver for one attempt's time and position.
#include <cstdint>

namespace morb {

struct Morb;

class GpsReceiver {
 public:
  virtual ~GpsReceiver() = default;
  // One attempt: fills the clock-work value (work_time, work_seconds),
  // gps_last_time, gps_fix and the work position from the receiver, and status
  // (0 success; -999 no answer; -1000 ESC; otherwise as the kind's protocol
  // leaves it). The PC clock reading of the attempt is in m.clock_record.
  // Returns false when the receiver's time could not be read whole in this
  // attempt, so the clock must not be set from it; true when the reading loop's
  // own rules (fix, status, plausibility) decide.
  virtual bool read_time(Morb& m, int16_t mode, int16_t& status) const = 0;
};

// The receiver of a kind: 1, 2 and 7 NMEA, 3, 4, 6 and 8 their query protocols;
// 0, 5 and the kinds outside 0-8 read nothing.
const GpsReceiver& receiver_of(int16_t kind);

}  // namespace morb
