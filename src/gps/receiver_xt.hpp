#pragma once
// Kind 8: the queries "1X" (position) and "t" (date and time).
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class XtReceiver : public GpsReceiver {
 public:
  GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const override;
};

}  // namespace morb
