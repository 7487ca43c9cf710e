// libFuzzer target: the SHIP report checker on any bytes.
#include "ship_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::ship_check_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
