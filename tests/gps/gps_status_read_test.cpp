// The quiet GPS clock setting as the transmitter status read uses it.
#include <gtest/gtest.h>

#include <string>

#include "goes/goes_query_status.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/synergetics_test_rig.hpp"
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

// A receiver three days ahead is beyond what a quiet reading takes alone; a
// Synergetics clock that agrees with it (its date and time, within 2 s) confirms
// the step, one that does not leaves the receiver's time untaken.
TEST(GpsStatusRead, ATransmitterClockThatAgreesConfirmsAFarStepAhead) {
  const int64_t ahead = 3 * 86400;
  const struct {
    const char* clock_line;  // the transmitter's date and time at "l" (PC about 10:00:05)
    bool confirms;
  } cases[] = {{"270103 100006", true}, {"270103 100106", false}};
  for (const auto& c : cases) {
    SynergeticsRig r;
    Morb& m = r.morb();
    QuietGpsClock gps_clock(m);
    m.gps_clock = &gps_clock;
    m.system.word(10) = 1;  // gps_enabled
    sample_gps_link(m.gps, 2, "Receiver RMC   ZDA");
    m.gps.gps_port = 1;
    auto gps_port = MemoryPort::attach(r.rig.clock, "gps port");
    m.com.plug(0x2F8, gps_port);
    r.rig.clock.set_utc((kDayStartS + 10 * 3600) * kSecondUs);
    r.peer->status_lines[5] = c.clock_line;
    const int64_t offset_before = r.rig.clock.offset_us();
    const int64_t now = r.rig.clock.monotonic_us();
    for (int k = 0; k < 3; ++k) {
      const int64_t s = kDayStartS + 10 * 3600 + ahead + k;
      gps_port->send_at(now + 100000 + k * kSecondUs, rmc(s) + "\r\n" + zda(s) + "\r\n", 2000);
    }
    int16_t difference = -5;
    EXPECT_EQ(value_of(goes_query_status(r.link(), difference)), 0) << c.clock_line;
    const std::string& trace = r.rig.printer.output;
    EXPECT_NE(trace.find(" GPS: PC clock not set: a step ahead of more than 1 day is not taken unasked."),
              std::string::npos)
        << trace;
    const bool confirmed =
        trace.find(" GPS: The transmitter clock confirms the receiver's step ahead: PC clock set.") != std::string::npos;
    EXPECT_EQ(confirmed, c.confirms) << trace;
    EXPECT_EQ(m.gps_clock->took_time(), c.confirms) << c.clock_line;
    if (c.confirms) {
      EXPECT_NEAR(double(r.rig.clock.offset_us() - offset_before), double(ahead * kSecondUs), 2e6);
      EXPECT_EQ(r.screen().find("Setting PC clock from"), std::string::npos) << r.screen();
    }
  }
}

}  // namespace
}  // namespace morb::test
