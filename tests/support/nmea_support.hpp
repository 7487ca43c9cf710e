#pragma once
// NMEA sentences for tests, laid out as the GPS reading leaves them.
#include <algorithm>
#include <string>
#include <string_view>

#include "../../fuzz/nmea_fuzz_entry.hpp"
#include "gps/nmea.hpp"
#include "support/fakes.hpp"

namespace morb::test {

// The received characters (at most 80), two NULs, then blanks.
inline GpsSentence sentence_buffer(std::string_view received) {
  GpsSentence s;
  s.fill(' ');
  const size_t n = std::min(received.size(), kGpsSentenceLength - 2);
  std::copy_n(received.begin(), n, s.begin());
  s[n] = '\0';
  s[n + 1] = '\0';
  return s;
}

// The text up to the first NUL.
inline std::string text_of(const GpsSentence& s) {
  return std::string(s.data(), std::find(s.begin(), s.end(), '\0') - s.begin());
}

// One parser on the received characters laid out as the GPS reading leaves them.
inline fuzz::NmeaOutcome parse_as_read(fuzz::Nmea which, std::string_view received) {
  GpsSentence s = sentence_buffer(received);
  return fuzz::run_nmea(which, s);
}

}  // namespace morb::test
