#include "goes/transmitter_clock.hpp"

#include <algorithm>
#include <string>

#include "base/clock_convert.hpp"
#include "base/pc_clock_set.hpp"
#include "console/console_line.hpp"
#include "console/prompts.hpp"
#include "goes/gps_clock_link.hpp"
#include "goes/transmitter_link.hpp"

namespace morb {

int16_t transmitter_clock_difference(const BrokenDownTime& pc_time, int32_t transmitter_hhmmss) {
  constexpr int32_t kDay = 86400;
  const int32_t pc = pc_time.hour * 3600 + pc_time.minute * 60 + pc_time.second;
  const int32_t tx = transmitter_hhmmss / 10000 * 3600 + transmitter_hhmmss / 100 % 100 * 60 +
                     transmitter_hhmmss % 100;
  int32_t d = ((pc - tx) % kDay + kDay) % kDay;
  if (d > kDay / 2) d -= kDay;
  return int16_t(std::clamp(d, -32767, 32767));
}

bool transmitter_may_set_clock(const TransmitterLink& link) {
  return !link.system.gps_enabled() || link.gps_clock == nullptr || !link.gps_clock->took_time();
}

void adopt_transmitter_clock(TransmitterLink& link, ClockRecord& clock) {
  // A clock kept by its daemon shows its difference instead.
  if (set_pc_clock_from_record(link.console.pc_clock, clock) && !link.console.pc_clock.kept_externally())
    console_line(link.console, " Setting PC clock from " + std::string(trim_right(link.goes.name)) + " clock.");
}

}  // namespace morb
