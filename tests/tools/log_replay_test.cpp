// gps-sim's replay of a recorded log, in virtual time: which sentences fall due
// when, by the logger's timestamps or, without them, by the receiver's seconds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/gps-sim/log_replay.hpp"
#include "support/gps_logs.hpp"

namespace gps_sim {
namespace {

struct Sent {
  int64_t at_ms;
  std::string sentence;
};

// Everything the log sends, with its time, as the simulator's loop takes it.
std::vector<Sent> replay_all(std::istream& in) {
  LogReplay replay(in);
  std::vector<Sent> sent;
  while (const auto due = replay.next_due_ms()) {
    std::istringstream burst(replay.take_due(*due));
    for (std::string line; std::getline(burst, line);) {
      EXPECT_EQ(line.back(), '\r') << line;
      line.pop_back();
      sent.push_back({*due, line});
    }
  }
  return sent;
}

std::vector<Sent> replay_text(const std::string& text) {
  std::istringstream in(text);
  return replay_all(in);
}

TEST(LogReplay, LoggerTimestampsOfEachFormPaceTheLines) {
  const struct {
    const char* what;
    std::string log;
    std::vector<int64_t> at_ms;
  } cases[] = {
      {"seconds since 1970", "1553000000.120 $GPRMC,a\n1553000000.5 $GPGGA,b\n1553000002 $GPZDA,c\n", {0, 380, 1880}},
      {"ISO 8601, T and Z", "2019-03-19T12:53:20.000Z $GPRMC,a\n2019-03-19T12:53:21.250Z $GPGGA,b\n", {0, 1250}},
      {"ISO 8601 with a blank, across a month", "2019-02-28 23:59:59.5,$GPRMC,a\n2019-03-01 00:00:00.5,$GPGGA,b\n", {0, 1000}},
      {"time of day across midnight", "23:59:59.900 $GPRMC,a\n00:00:00.400 $GPGGA,b\n00:00:01.400 $GPZDA,c\n",
       {0, 500, 1500}},
      {"in brackets, tab-separated", "[10.000]\t$GPRMC,a\n(10.040)\t$GPGGA,b\n", {0, 40}},
      // A logger's step back is sent at once, never before what came first.
      {"a stamp that goes back", "100.0 $GPRMC,a\n99.0 $GPGGA,b\n101.0 $GPZDA,c\n", {0, 0, 1000}},
      // A line without a stamp goes with the one before it.
      {"a line without a stamp", "5.0 $GPRMC,a\n$GPGGA,b\n6.5 $GPZDA,c\n", {0, 0, 1500}},
  };
  for (const auto& c : cases) {
    const std::vector<Sent> sent = replay_text(c.log);
    ASSERT_EQ(sent.size(), c.at_ms.size()) << c.what;
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].at_ms, c.at_ms[i]) << c.what << " line " << i;
    EXPECT_EQ(sent[0].sentence, "$GPRMC,a") << c.what;
  }
}

TEST(LogReplay, WithoutTimestampsOneBurstEachSecondOfTheReceiver) {
  // Sentences without a time join the current second (those before the first time
  // the first); a new time (whole seconds: the 2 Hz .50 is the same second) starts
  // the next. Comments, blank lines and noise send nothing.
  const std::vector<Sent> sent = replay_text(
      "# header\n$GPHDT,,T*1B\r\n$GPGGA,,,,,,0,,,,M,,M,,*66\r\n\r\nnoise\n"
      "$GPZDA,193913.00,07,09,2018,00,00*63\n$GPVTG,x\n$GPGGA,193913.50,x\n"
      "$GPRMC,193914.00,A\n$GPGLL,4916.45,N,12311.12,W,193914,A\n$GPGLL,4916.45,N,12311.12,W,193915,A\n"
      "!AIVDM,1,1\n");
  const std::vector<Sent> want = {{0, "$GPHDT,,T*1B"},
                                  {0, "$GPGGA,,,,,,0,,,,M,,M,,*66"},
                                  {0, "$GPZDA,193913.00,07,09,2018,00,00*63"},
                                  {0, "$GPVTG,x"},
                                  {0, "$GPGGA,193913.50,x"},
                                  {1000, "$GPRMC,193914.00,A"},
                                  {1000, "$GPGLL,4916.45,N,12311.12,W,193914,A"},
                                  {2000, "$GPGLL,4916.45,N,12311.12,W,193915,A"},
                                  {2000, "!AIVDM,1,1"}};
  ASSERT_EQ(sent.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(sent[i].at_ms, want[i].at_ms) << i;
    EXPECT_EQ(sent[i].sentence, want[i].sentence) << i;
  }
}

TEST(LogReplay, ALogWithoutAnyTimeGoesOneLineASecond) {
  const std::vector<Sent> sent = replay_text("# no times\n$GPHDT,1\n$GPVTG,2\n\n$GPGGA,,,,\n");
  ASSERT_EQ(sent.size(), 3u);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].at_ms, int64_t(i) * 1000) << sent[i].sentence;
}

TEST(LogReplay, NothingIsDueBeforeItsTime) {
  std::istringstream in("1.0 $GPRMC,a\n1.5 $GPGGA,b\n");
  LogReplay replay(in);
  EXPECT_EQ(replay.take_due(0), "$GPRMC,a\r\n");
  EXPECT_EQ(replay.take_due(499), "");
  EXPECT_EQ(replay.next_due_ms(), 500);
  EXPECT_EQ(replay.take_due(10'000), "$GPGGA,b\r\n");
  EXPECT_FALSE(replay.next_due_ms());
}

// A real marine log without timestamps: every second of the replay holds its RMC,
// and the seconds go out as far apart as the receiver's own clock says.
TEST(LogReplay, RealLogGoesOutAtTheReceiversOwnSeconds) {
  std::ifstream in(morb::test::gps_log("bundg_zeus_9.log"), std::ios::binary);
  ASSERT_TRUE(in) << morb::test::gps_log("bundg_zeus_9.log");
  const std::vector<Sent> sent = replay_all(in);
  int rmc = 0, first_s = -1;
  for (const Sent& s : sent) {
    if (s.sentence.rfind("$GPRMC,", 0) != 0) continue;
    const int hhmmss = std::stoi(s.sentence.substr(7, 6));
    const int of_day = hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
    if (first_s < 0) first_s = of_day - int(s.at_ms / 1000);
    EXPECT_EQ(s.at_ms, int64_t(of_day - first_s) * 1000) << s.sentence;
    ++rmc;
  }
  EXPECT_GE(rmc, 10);
}

}  // namespace
}  // namespace gps_sim
