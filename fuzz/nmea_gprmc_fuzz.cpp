// libFuzzer target: parse_gprmc on any bytes.
#include "nmea_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morb::fuzz::nmea_fuzz_one(morb::fuzz::Nmea::kRmc, data, size);
  return 0;
}
