// libFuzzer target: one line of the Synergetics "l" answer on any bytes.
#include "synergetics_status_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morb::fuzz::synergetics_status_fuzz_one(data, size);
  return 0;
}
