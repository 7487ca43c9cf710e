// libFuzzer target: the bufrs.cfg reader on any bytes.
#include "data_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::bufrs_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
