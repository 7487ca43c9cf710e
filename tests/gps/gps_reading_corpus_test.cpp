// Whole GPS readings from real receiver logs, replayed line by line on the port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gps/gps_test_rig.hpp"
#include "support/gps_logs.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;
using test::GpsRig;
using test::kSecondUs;


TEST(GpsReadingFromLogs, TheClockAndPositionFromRealReceivers) {
  const struct {
    const char* log;
    int16_t kind;
    const char* name;
    int64_t pc_start;  // the PC clock a little slow
    int64_t set_to;    // 0: the clock is not set
    double lat, lon;
  } cases[] = {
      // GGA 22:24:49 then its ZDA 25 October 2010 (no checksums).
      {"hp58534a.log", 2, "Logged   GGA", 1288045440, 1288045489, -(33 + 49.0337 / 60), 18 + 43.9282 / 60},
      // ZDA first, AIS and other sentences between: RMC 13:07:11, 1 June 2011.
      {"saab-r4.log", 2, "Logged   RMC", 1306933600, 1306933631, 50 + 12.7908 / 60, -(8 + 6.8796 / 60)},
      // Its GGA has no satellite count: the empty field ends the sentence early,
      // it fails to parse and leaves no fix.
      {"saab-r4.log", 2, "Logged   GGA", 1306933600, 0, 0, 0},
      // Depth, wind and heading sentences from other talkers fill the ten tries
      // before the first RMC: no sentence, no fix.
      {"bundg_zeus_9.log", 7, "Logged   RMC", 1534758400, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fs::exists(test::gps_log(c.log))) << test::gps_log(c.log);
    GpsRig r(c.kind, c.name);
    r.clock().set_utc(c.pc_start * kSecondUs);
    r.clock().set_count = 0;
    std::ifstream in(test::gps_log(c.log));
    std::string line, all;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') all += line + "\r\n";
    r.port->send_after(100000, all, 500);  // about 19200 bit/s
    EXPECT_EQ(r.read(kGpsQuiet, 9), c.set_to != 0 ? 0 : value_of(kGpsNotSet)) << c.log << c.name;
    EXPECT_EQ(r.morb().gps_state.fix > 0, c.set_to != 0) << c.log << c.name;
    if (c.set_to != 0) {
      EXPECT_EQ(r.morb().clock_record.work_seconds, c.set_to) << c.log << c.name;
      EXPECT_EQ(r.pc_s(), c.set_to) << c.log << c.name;
    } else {
      EXPECT_EQ(r.clock().set_count, 0) << c.log << c.name;
    }
    EXPECT_NEAR(r.morb().position.latitude, c.lat, 1e-4) << c.log << c.name;
    EXPECT_NEAR(r.morb().position.longitude, c.lon, 1e-4) << c.log << c.name;
  }
}

}  // namespace
}  // namespace morb
