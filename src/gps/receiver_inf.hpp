#pragma once
// Kind 3: the query protocol of "\TNLC\" commands: "$DTE{}" once, "?INF{}" for
// fix, position and fix time, then "?SLP{2}" (date and time) or "?UTC{}" (time
// of day on the PC date) by the sign of the DTE value.
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class InfReceiver : public GpsReceiver {
 public:
  GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const override;
};

}  // namespace morb
