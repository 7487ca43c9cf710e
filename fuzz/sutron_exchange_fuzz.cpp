// libFuzzer target: the Sutron exchange on any bytes from the line.
#include "sutron_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::sutron_exchange_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
