#pragma once
// What the Sutron simulator tests share, in real time against goes-sim and in
// virtual time against its model in-process: slots far from any transmission,
// the S line a slot makes, the status read and the readiness check.
#include <gtest/gtest.h>

#include <string>

#include "goes/goes_query_status.hpp"
#include "goes/sutron_setup.hpp"
#include "goes/transmitter.hpp"
#include "program/morb.hpp"

namespace morb::test {

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct SimTest : ::testing::Test {
  // Slots whose transmissions are far from now (the window guard never holds us).
  template <class Rig>
  static void configure_slots(Rig& r) {
    const int64_t now = r.clock.utc_us() / 1000000 % 86400;
    auto hhmmss = [](int64_t s) { return int32_t(s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60); };
    GoesConfig& g = r.morb.goes;
    g.slots = {MessageSlot{"1234ABCD", 97, 0, 30000, hhmmss((now + 5400) % 86400), 1},
               MessageSlot{"5678EF01", 123, 1, 60000, hhmmss((now + 9000) % 86400), 0}};
  }
  static std::string slot_line(const GoesConfig& g, int buffer) {
    return buffer == 1 ? sutron_buffer_line(1, g.bathy().id, g.bathy().time, g.bathy().interval,
                                            g.bathy().channel, g.bathy().preamble, g.bathy().enabled)
                       : sutron_buffer_line(2, g.met().id, g.met().time, g.met().interval, g.met().channel,
                                            g.met().preamble, g.met().enabled);
  }
  template <class Rig>
  static int16_t query(Rig& r) {
    int16_t status = -5, difference = -5;
    status = value_of(goes_query_status(r.link, difference));
    return status;
  }
  template <class Rig>
  static int16_t ready(Rig& r) {
    return value_of(transmitter_of(r.link).check_ready(r.link).status);
  }
};

}  // namespace morb::test
