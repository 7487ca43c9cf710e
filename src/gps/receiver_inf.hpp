#pragma once
// Kind 3: the query protocol of "\TNLC\" commands: "$DTE{}" once, "?INF{}" for
// fix, position and fix time, then "?SLP{2}" (date and time) or "?UTC{}" (time
// of day on the PC date) by the sign of the DTE value.
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class InfReceiver : public GpsReceiver {
 public:
  bool read_time(Morb& m, int16_t mode, int16_t& status) const override;
};

}  // namespace morb
