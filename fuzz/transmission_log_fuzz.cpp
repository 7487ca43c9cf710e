// libFuzzer target: the transmission log, as morb-config log reads and shows it, on any bytes.
#include "station_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::transmission_log_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
