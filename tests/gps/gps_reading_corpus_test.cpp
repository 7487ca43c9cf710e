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
    test::LogReading reading;  // the PC clock a little slow; set_to 0: not set
  } cases[] = {
      // GGA 22:24:49 then its ZDA 25 October 2010 (no checksums).
      {"hp58534a.log", {2, "Logged   GGA", 1288045440, 1288045489, -(33 + 49.0337 / 60), 18 + 43.9282 / 60}},
      // ZDA first, AIS and other sentences between: RMC 13:07:11, 1 June 2011.
      {"saab-r4.log", {2, "Logged   RMC", 1306933600, 1306933631, 50 + 12.7908 / 60, -(8 + 6.8796 / 60)}},
      // Its GGA has no satellite count, which the fix does not need: the GGA of
      // 13:07:11 (differential) with the ZDA before it.
      {"saab-r4.log", {2, "Logged   GGA", 1306933600, 1306933631, 50 + 12.7908 / 60, -(8 + 6.8796 / 60)}},
      // Depth, wind and heading sentences of other talkers before the first RMC
      // are read over: RMC 09:47:37, 20 August 2018.
      {"bundg_zeus_9.log", {7, "Logged   RMC", 1534758400, 1534758457, 52 + 51.0093 / 60, 5 + 18.8170 / 60}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fs::exists(test::gps_log(c.log))) << test::gps_log(c.log);
    GpsRig r(c.reading.kind, c.reading.name);
    std::ifstream in(test::gps_log(c.log));
    std::string line, all;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') all += line + "\r\n";
    test::expect_log_reading(r, c.reading, all, std::string(c.log) + " " + c.reading.name);
  }
}

}  // namespace
}  // namespace morb
