// libFuzzer target: install.cfg, through the program's reader, on any bytes.
#include "station_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::install_cfg_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
