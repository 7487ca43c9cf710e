// libFuzzer target: CFGOES.CFG, through the program's reader, on any bytes.
#include "station_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::cfgoes_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
