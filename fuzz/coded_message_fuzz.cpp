// libFuzzer target: the coded-message decoder on any text.
#include "coded_message_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::coded_message_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
