// libFuzzer target: morb-clock.state, through the virtual clock's reader, on any bytes.
#include "station_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::clock_state_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
