#pragma once
// Kind 6: the one-letter queries "A" (fix, position, fix time) and "J" (date
// and time).
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class AjReceiver : public GpsReceiver {
 public:
  bool read_time(Morb& m, int16_t mode, int16_t& status) const override;
};

}  // namespace morb
