// The whole GPS reading with gpsd as the source, in real time: a real gpsd reads a
// real receiver's log from gps-sim --replay, and the (virtual) PC clock is set
// from what gpsd reports.
#include <gtest/gtest.h>

#include "goes/goes_sim_process.hpp"
#include "gps/gps_test_rig.hpp"
#include "gps/receiver_gpsd.hpp"
#include "program/gps_of_morb.hpp"
#include "program/morb.hpp"
#include "support/gps_logs.hpp"
#include "support/gpsd_process.hpp"
#include "support/shell_command.hpp"
#include "support/sim_process.hpp"

namespace morb {
namespace {

// The gpsd client library (and the nine it pulls in) is loaded by the gpsd
// source alone, never by a start that does not read gpsd.
TEST(GpsdLibrary, IsNotLoadedByTheVersionQuestion) {
  const std::string loads =
      test::command_output("LD_DEBUG=files " MORB_BINARY_DIR "/morb --version 2>&1 >/dev/null");
  ASSERT_NE(loads.find("file=libfmt"), std::string::npos) << loads;  // the loader's report is there
  EXPECT_EQ(loads.find("libgps"), std::string::npos) << loads;
  EXPECT_EQ(loads.find("libdbus"), std::string::npos) << loads;
}

TEST(GpsdReading, SetsThePcClockFromGpsdFedWithAReceiverLog) {
  // A B&G chart plotter on the IJsselmeer, 2018-08-20 from 09:47:36 UTC.
  test::SimProcess sim("gps-sim", {"--replay", test::gps_log("bundg_zeus_9.log").string()});
  test::GpsdProcess gpsd(sim.tty());
  if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
  test::RealTimeRig rig("/dev/null");
  Morb& m = rig.morb;
  test::sample_gps_link(m.gps, 2, "Plotter  RMC   ZDA");
  m.gpsd = make_gpsd_client("localhost", std::to_string(gpsd.port()));
  rig.clock.set_utc(int64_t(1534758400) * 1000000);  // 09:46:40, a minute slow
  m.gps_limits.earliest_utc_s = 1514764800;          // a log of 2018: from 2018-01-01
  int16_t status = 99;
  status = value_of(gps_open(m, status_of(status)));
  EXPECT_EQ(status, 0) << m.gpsd->error_text();
  status = value_of(gps_set_clock(m, kGpsQuiet, status_of(status)));
  gps_close(m);
  EXPECT_EQ(status, 0);
  EXPECT_GT(m.gps_state.fix, 0);
  EXPECT_TRUE(m.gps_state.clock_set);
  const int64_t pc = rig.clock.utc_us() / 1000000;
  EXPECT_GE(pc, 1534758456);  // 09:47:36
  EXPECT_LE(pc, 1534758482);  // the end of the excerpt, and a moment
  EXPECT_NEAR(m.position.latitude, 52.85, 0.01);
  EXPECT_NEAR(m.position.longitude, 5.313, 0.01);
  EXPECT_EQ(m.gps_state.satellites, 12);
  EXPECT_FALSE(m.gpsd->is_open());
}

// What an attempt says when the real gpsd has nothing usable: its receiver
// tracking nothing, or silent behind it.
TEST(GpsdReading, SaysWhyWhenGpsdHasNoUsableReport) {
  const struct {
    const char* sim_option;
    int64_t ends_after_s;
    int16_t status;
    const char* why;
    int64_t taken_s;  // about
  } cases[] = {
      {"--no-fix", 5, 0, "PC clock not set: gpsd reports no fix yet.", 5},
      {"--silent", 30, kLineTimeout, "PC clock not set: gpsd sends no reports.", 10},
  };
  for (const auto& c : cases) {
    test::SimProcess sim("gps-sim", {c.sim_option});
    test::GpsdProcess gpsd(sim.tty());
    if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
    test::RealTimeRig rig("/dev/null");
    Morb& m = rig.morb;
    test::sample_gps_link(m.gps, 2, "Plotter  RMC   ZDA");
    m.gpsd = make_gpsd_client("localhost", std::to_string(gpsd.port()));
    ASSERT_TRUE(m.gpsd->open()) << m.gpsd->error_text();
    GpsLink link = gps_link_of(m);
    const int64_t start = rig.clock.monotonic_us();
    link.ends_us = start + c.ends_after_s * 1000000;
    Status status = Status::kFailed;
    const GpsFix fix = gpsd_receiver().read(link, GpsFix{}, kGpsQuiet, status);
    const int64_t taken_ms = (rig.clock.monotonic_us() - start) / 1000;
    EXPECT_EQ(value_of(status), c.status) << c.sim_option;
    ASSERT_FALSE(fix.trouble.empty()) << c.sim_option;
    EXPECT_EQ(fix.trouble[0], c.why) << c.sim_option;
    EXPECT_EQ(fix.quality, 0) << c.sim_option;
    EXPECT_GE(taken_ms, c.taken_s * 1000) << c.sim_option;
    EXPECT_LT(taken_ms, c.taken_s * 1000 + 500) << c.sim_option;
    m.gpsd->close();
  }
}

}  // namespace
}  // namespace morb
