// libFuzzer target: parse_gpzda on any bytes.
#include "nmea_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morb::fuzz::nmea_fuzz_one(morb::fuzz::Nmea::kZda, data, size);
  return 0;
}
