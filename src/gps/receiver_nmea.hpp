#pragma once
// NMEA 0183 receivers: the card on the bus (kind 1) and serial receivers (kinds 2 and 7).
// RMC (when the name asks for it) or GGA, then ZDA for kinds 1 and 2, and for
// kind 7 when characters 16-18 of the name are "ZDA".
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class NmeaReceiver : public GpsReceiver {
 public:
  GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const override;
};

}  // namespace morb
