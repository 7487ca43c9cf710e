// The whole GPS reading with gpsd as the source, in real time: a real gpsd reads a
// real receiver's log from gps-sim --replay, and the (virtual) PC clock is set
// from what gpsd reports.
#include <gtest/gtest.h>

#include "goes/goes_sim_process.hpp"
#include "gps/gps_test_rig.hpp"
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

}  // namespace
}  // namespace morb
