#pragma once
// Kind 8: the queries "1X" (position) and "t" (date and time).
#include <cstdint>

#include "gps/receiver_kind.hpp"

namespace morb {

class XtReceiver : public GpsReceiver {
 public:
  bool read_time(Morb& m, int16_t mode, int16_t& status) const override;
};

}  // namespace morb
