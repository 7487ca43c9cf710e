// Whole GPS readings from excerpts of real receiver logs kept with the tests
// (tests/data/gps-logs/h-gps-*.nmea), replayed line by line on the port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;

// The sentences of a log, each ended by CR LF; "#" lines are its header.
std::string sentences_of(const std::string& name) {
  std::ifstream in(std::filesystem::path(MORB_SOURCE_DIR) / "tests/data/gps-logs" / name);
  EXPECT_TRUE(in.good()) << name;
  std::string line, all;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') all += line + "\r\n";
  }
  return all;
}

TEST(GpsReadingLogs, RealReceiversOfOtherTalkersAndFractionsSetTheClock) {
  const struct {
    const char* log;
    test::LogReading reading;  // the PC clock half a minute slow; set_to 0: not set
    const char* trace;         // the setting's line, and what more the reading says
  } cases[] = {
      // GNRMC 08:14:11 on 26 May 2014, its GPZDA agreeing: the clock set to that
      // second placed at the start of its burst (the line time of its sentences).
      {"h-gps-bu353-glonass.nmea",
       {2, "Logged   RMC   ZDA", 1401092021, 1401092051, 55 + 41.1955 / 60, 37 + 37.2872 / 60},
       " GPS: PC clock set: source=GPS:GNRMC+GPZDA read=2014-05-26T08:14:11.000 line_ms=102.6 offset_ms=0"
       " step_s=+29.902\r\n"},
      // The log opens after the GGA of 08:14:11: its RMC and ZDA give that second,
      // taken when the GGA of the next burst comes.
      {"h-gps-bu353-glonass.nmea",
       {2, "Logged   GGA   ZDA", 1401092021, 1401092052, 55 + 41.1955 / 60, 37 + 37.2872 / 60},
       " GPS: PC clock set: source=GPS:GNRMC+GPZDA read=2014-05-26T08:14:11.000 line_ms=1037.1 offset_ms=0"
       " step_s=+29.902\r\n GPS: Time read from GNRMC GPZDA.\r\n"},
      // GGA 05:11:34 on 4 July 2012 with the ZDA of the same second before it (the
      // GGA of 05:11:33 opens the log).
      {"h-gps-mr-350p.nmea",
       {2, "Logged   GGA   ZDA", 1341378663, 1341378694, 47 + 44.6977 / 60, -(122 + 6.7277 / 60)},
       " GPS: PC clock set: source=GPS:GPGGA+GPZDA read=2012-07-04T05:11:34.000 line_ms=59.6 offset_ms=0"
       " step_s=+29.902\r\n"},
      // A receiver without RMC is read with what it sends.
      {"h-gps-mr-350p.nmea",
       {2, "Logged   RMC   ZDA", 1341378663, 1341378694, 47 + 44.6977 / 60, -(122 + 6.7277 / 60)},
       " GPS: PC clock set: source=GPS:GPGGA+GPZDA read=2012-07-04T05:11:34.000 line_ms=59.6 offset_ms=0"
       " step_s=+29.902\r\n GPS: Time read from GPGGA GPZDA.\r\n"},
  };
  for (const auto& c : cases) {
    GpsRig r(c.reading.kind, c.reading.name);
    r.morb().console.trace.open(ChannelDevice::Printer);
    const std::string legend = std::string(c.log) + " " + c.reading.name;
    test::expect_log_reading(r, c.reading, sentences_of(c.log), legend);
    EXPECT_EQ(r.rig.printer.output, c.trace) << legend;
  }
}

}  // namespace
}  // namespace morb
