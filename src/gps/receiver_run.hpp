#pragma once
// Kind 4: the receiver's command line: "ru -g" (navigation state), "se -p"
// (position and fix time), "ti u" (date and time).
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class RunReceiver : public GpsReceiver {
 public:
  GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const override;
};

}  // namespace morb
