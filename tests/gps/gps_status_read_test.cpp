// The quiet GPS clock setting as the transmitter status read uses it.
#include <gtest/gtest.h>

#include <string>

#include "goes/goes_query_status.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/gps_clock_link.hpp"
#include "gps/gps_reading.hpp"
#include "gps/gps_test_rig.hpp"
#include "program/gps_of_morb.hpp"

namespace morb::test {
namespace {

TEST(GpsStatusRead, TheGpsSetsTheClockAndTheTransmitterClockIsOnlyCompared) {
  GoesRig r;
  r.peer->answers = {{"G", "14:05:07"},
                     {"S2", "20123ABCD01 02 0303 0012310"},
                     {"S1", "1XXXXXXXX15 15 0003 0009701"},
                     {"?", "125  0 45  312.548040000 00 001"}};
  r.morb().console.listing.open(ChannelDevice::Screen);
  Morb& m = r.morb();
  QuietGpsClock gps_clock(m);
  m.gps_clock = &gps_clock;
  m.system.word(10) = 1;  // gps_enabled
  sample_gps_link(m.gps, 2, "Receiver RMC   ZDA");
  m.gps.gps_port = 1;  // the transmitter has port 0
  auto gps_port = MemoryPort::attach(r.rig.clock, "gps port");
  m.com.plug(0x2F8, gps_port);
  r.set_time_of_day(14, 5, 9);
  const int64_t now = r.rig.clock.monotonic_us();
  for (int k = 0; k < 3; ++k) {
    const int64_t s = on_test_day(14, 5, 30) + k;
    gps_port->send_at(now + 100000 + k * kSecondUs, rmc(s) + "\r\n" + zda(s) + "\r\n", 2000);
  }
  int16_t status = -5, difference = -5;
  status = value_of(goes_query_status(r.link(), difference));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(m.gps_clock->took_time());
  EXPECT_FALSE(gps_port->is_open);
  // The GPS set 14:05:30; the transmitter's 14:05:07 is compared, not taken.
  EXPECT_GE(r.rig.clock.utc_us() / kSecondUs, on_test_day(14, 5, 30));
  EXPECT_GT(difference, 20);
  EXPECT_EQ(r.screen().find("Setting PC clock"), std::string::npos);
}

}  // namespace
}  // namespace morb::test
