// libFuzzer target: the Synergetics replies other than the status lines, on any bytes.
#include "synergetics_reply_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::synergetics_reply_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
