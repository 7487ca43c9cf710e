// The gpsd client against a real gpsd fed with a real receiver log (gps-sim
// --replay on a pseudo-terminal): the plain fix it gives is the log's.
#include "devices/gpsd_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/gps_logs.hpp"
#include "support/gpsd_process.hpp"
#include "support/sim_process.hpp"

namespace morb {
namespace {

using Clock = std::chrono::steady_clock;

TEST(GpsdClient, GivesTheFixOfTheReceiverGpsdReads) {
  // A B&G chart plotter under way on the IJsselmeer, 2018-08-20 from 09:47:36 UTC;
  // its GGA says 12 satellites.
  test::SimProcess sim("gps-sim", {"--replay", test::gps_log("bundg_zeus_9.log").string()});
  test::GpsdProcess gpsd(sim.tty());
  if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
  const auto client = make_gpsd_client("localhost", std::to_string(gpsd.port()));
  ASSERT_TRUE(client->open()) << client->error_text();
  GpsdFix fix, last;
  int fixes = 0, with_satellites = 0;
  const auto give_up = Clock::now() + std::chrono::seconds(8);
  while (Clock::now() < give_up && fixes < 3) {
    const GpsdSource::Poll p = client->poll(fix);
    ASSERT_NE(p, GpsdSource::Poll::Lost) << client->error_text();
    if (p == GpsdSource::Poll::Fix && fix.has_time && fix.mode >= 2) {
      ++fixes;
      with_satellites += fix.satellites == 12;
      last = fix;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(fixes, 1) << "no fix from gpsd within 8 s";
  EXPECT_GE(last.utc_us / 1000000, 1534758456);  // 2018-08-20 09:47:36
  EXPECT_LE(last.utc_us / 1000000, 1534758480);  // 09:48:00, the end of the excerpt
  EXPECT_TRUE(last.has_position);
  EXPECT_NEAR(last.latitude, 52.85, 0.01);
  EXPECT_NEAR(last.longitude, 5.313, 0.01);
  EXPECT_GT(with_satellites, 0);
  client->close();
  EXPECT_FALSE(client->is_open());
  EXPECT_EQ(client->poll(fix), GpsdSource::Poll::Lost);
}

TEST(GpsdClient, AGpsdThatIsNotThereIsNamedInTheError) {
  // The port of a gpsd that has ended: nobody listens there.
  int port = 0;
  {
    test::SimProcess sim("gps-sim", {"--silent"});
    test::GpsdProcess gpsd(sim.tty());
    if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
    port = gpsd.port();
  }
  const auto client = make_gpsd_client("localhost", std::to_string(port));
  EXPECT_FALSE(client->open());
  EXPECT_FALSE(client->is_open());
  EXPECT_EQ(client->error_text().find("gpsd at localhost:" + std::to_string(port) + ": "), 0u) << client->error_text();
}

}  // namespace
}  // namespace morb
