// libFuzzer target: a quiet GPS reading on any bytes from the receiver.
#include "gps_reading_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::gps_reading_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
