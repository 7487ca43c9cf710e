// libFuzzer target: the NMEA reader on any bytes, as one line and as a stream.
#include "nmea_sentence_fuzz_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morb::fuzz::nmea_sentence_fuzz_one(data, size);
  return 0;
}
