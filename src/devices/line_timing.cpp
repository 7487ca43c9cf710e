#include "devices/line_timing.hpp"

namespace morb {

int64_t line_time_us(const LineSettings& line, int64_t bytes) {
  if (line.rate <= 0 || bytes <= 0) return 0;
  const int64_t bits = 1 + line.data_bits() + (line.parity() == LineSettings::kNone ? 0 : 1) + line.stop_bits();
  return (bytes * bits * 1000000 + line.rate / 2) / line.rate;  // to the nearest microsecond
}

}  // namespace morb
