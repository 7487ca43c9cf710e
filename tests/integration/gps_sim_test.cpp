// The GPS reading against gps-sim over a pseudo-terminal, in real time, with the
// PC clock virtual (an offset in the station directory).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/morb.hpp"
#include "goes/goes_sim_process.hpp"
#include "gps/gps_reading.hpp"
#include "program/gps_of_morb.hpp"
#include "gps/gps_test_rig.hpp"
#include "support/sim_process.hpp"

namespace morb {
namespace {

using test::RealTimeRig;
using test::SimProcess;


struct Reading {
  int16_t status = 99;
  int64_t clock_moved_s = 0;  // PC clock after the reading minus the host clock
};

Reading read_from_sim(int16_t kind, const std::string& name, const std::vector<std::string>& sim_args) {
  SimProcess sim("gps-sim", sim_args);
  RealTimeRig rig(sim.tty());
  Morb& m = rig.morb;
  m.settings.ports[test::kSampleCardBase] = sim.tty();  // the receiver card's character device
  test::sample_gps_link(m.gps, kind, name);
  // A receiver without a fix is read until the reading's limit: 5 s serve here.
  m.gps_limits.quiet_reading_s = 5;
  Reading r;
  r.status = value_of(gps_open(m, status_of(r.status)));
  r.status = value_of(gps_set_clock(m, kGpsQuiet, status_of(r.status)));
  gps_close(m);
  SystemClock host;
  r.clock_moved_s = std::llround(double(rig.clock.utc_us() - host.utc_us()) / 1e6);
  EXPECT_FALSE(m.com.com_is_open(0));
  if (r.status == 0 && m.gps_state.fix > 0) {
    EXPECT_NEAR(m.position.latitude, -33.8568, 2e-3) << kind;
    EXPECT_NEAR(m.position.longitude, 151.2153, 2e-3) << kind;
  }
  return r;
}

TEST(GpsSimIntegration, EveryReceiverKindSetsThePcClock) {
  const struct {
    int16_t kind;
    const char* name;
    std::vector<std::string> args;
    int64_t offset;  // what the PC clock is set to, from the host clock
  } cases[] = {
      {2, "Serial   RMC   ZDA", {"--kind", "2", "--sentences", "RMC,ZDA"}, 120},
      {7, "Serial   GGA", {"--kind", "7", "--garbage", "--sentences", "GGA"}, 120},
      {1, "Card     RMC   ZDA", {"--kind", "1"}, 120},
      {3, "Query INF", {"--kind", "3"}, 120},
      {3, "Query INF no date", {"--kind", "3", "--dte", "-1"}, 120},
      {4, "Command line", {"--kind", "4"}, 120},
      {6, "Letters A J", {"--kind", "6", "--garbage"}, 120},
      {8, "Queries 1X t", {"--kind", "8"}, 120},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    for (const char* a : {"--clock-offset", "120", "--lat", "-33.8568", "--lon", "151.2153"}) args.push_back(a);
    const Reading r = read_from_sim(c.kind, c.name, args);
    EXPECT_EQ(r.status, 0) << c.name;
    // The receivers give whole seconds and kinds 3, 4, 6, 8 add one for the
    // reply's way over the line.
    EXPECT_NEAR(double(r.clock_moved_s), double(c.offset), 1.5) << c.name;
  }
}

TEST(GpsSimIntegration, NoFixOrSilenceLeavesThePcClock) {
  const struct {
    int16_t kind;
    std::vector<std::string> args;
    int16_t status;
  } cases[] = {
      {2, {"--kind", "2", "--no-fix"}, value_of(kGpsNotSet)},
      {8, {"--kind", "8", "--no-fix"}, value_of(kGpsNotSet)},
      {6, {"--kind", "6", "--silent"}, -999},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    for (const char* a : {"--clock-offset", "120"}) args.push_back(a);
    const Reading r = read_from_sim(c.kind, "Receiver RMC", args);
    EXPECT_EQ(r.status, c.status) << c.kind;
    EXPECT_EQ(r.clock_moved_s, 0) << c.kind;
  }
}

TEST(GpsSimIntegration, OptionsItCanNotTakeEndItWithStatusTwo) {
  const std::string sim = MORB_BINARY_DIR "/gps-sim";
  for (const char* args : {"--kind 5", "--kind 9", "--lat 91", "--clock-offset x", "--bogus", "--dte"}) {
    const int rc = std::system((sim + " " + args + " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << args;
  }
  const int rc = std::system((sim + " --help >/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
}

}  // namespace
}  // namespace morb
