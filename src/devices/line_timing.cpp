#include "devices/line_timing.hpp"

namespace morb {

int64_t line_time_us(int rate, int data_bits, bool parity, int stop_bits, int64_t bytes) {
  if (rate <= 0 || bytes <= 0) return 0;
  const int64_t bits = 1 + data_bits + (parity ? 1 : 0) + stop_bits;
  return (bytes * bits * 1000000 + rate / 2) / rate;  // to the nearest microsecond
}

int64_t line_time_us(const LineSettings& line, int64_t bytes) {
  return line_time_us(line.rate, line.data_bits(), line.parity() != LineSettings::kNone, line.stop_bits(), bytes);
}

}  // namespace morb
