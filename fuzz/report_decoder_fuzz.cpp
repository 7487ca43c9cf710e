// libFuzzer target: the report decoder and its printed lines on any text.
#include "report_decoder_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::report_decoder_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
