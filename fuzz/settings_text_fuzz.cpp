// libFuzzer target: the program's morb.toml reader on any text, its errors in the program's words.
#include "settings_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::settings_text_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
