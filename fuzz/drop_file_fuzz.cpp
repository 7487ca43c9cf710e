// libFuzzer target: the drop-file reader (framing and both layouts) on any bytes.
#include "data_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::drop_file_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
