// libFuzzer target: morb-config's morb.toml line editor, one key set in any text.
#include "settings_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::settings_edit_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
