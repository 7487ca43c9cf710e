#pragma once
// Kind 6: the one-letter queries "A" (fix, position, fix time) and "J" (date
// and time).
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class AjReceiver : public GpsReceiver {
 public:
  GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const override;
};

}  // namespace morb
