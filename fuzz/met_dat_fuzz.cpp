// libFuzzer target: the MET.DAT last-record reader and stamp on any bytes.
#include "ship_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!morb::fuzz::met_dat_fuzz_one(data, size)) __builtin_trap();
  return 0;
}
