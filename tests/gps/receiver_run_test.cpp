/*
 * Reads a kind 4 receiver, which answers typed commands with text, and checks what is taken from
 * the lines and what stops a reading. A carriage return fetches the prompt, then "ru -g" gives the
 * navigation mode, "se -p" the position and fix time, and "ti u" the time for the PC clock. RunRig
 * takes the three lines that matter as arguments, so a test spoils one and leaves the others good.
 */
#include "gps/receiver_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::on_test_day;
using test::QueryPeer;

const std::string kPos = "Pos        48 07.04 N 011 31.00 W    12:00:30      A";
const std::string kTime = "26-12-31  12:00:40 UTC";

// A kind 4 receiver: echo, output, prompt. The PC clock says 12:00:00.
struct RunRig {
  explicit RunRig(const std::string& pos = kPos, const std::string& time = kTime,
                  const std::string& nav = "  Nav  mode        3 (3D)") {
    // Each reply repeats the command, gives its output and ends with the ":" prompt; the repeated
    // command is not shown on the screen.
    peer.rules = {
        {"ru -g\r", {"ru -g\r\n  Receiver state\r\n" + nav + "\r\n:\r\n"}},
        {"se -p\r", {"se -p\r\nFix and time\r\n" + pos + "\r\nHeight 12 m\r\n:\r\n"}},
        {"ti u\r", {"ti u\r\n" + time + "\r\n:\r\n"}},
        {"\r", {":\r\n"}},
    };
    peer.attach(*r.port);
  }
  GpsRig r{4, "Command line"};
  QueryPeer peer;
};

TEST(GpsQueryRun, PositionFromPosAndTheClockFromTiU) {
  RunRig q;
  EXPECT_EQ(q.r.read(kGpsInteractive), 0);
  Morb& m = q.r.morb();
  EXPECT_EQ(q.peer.commands, (std::vector<std::string>{"\r", "ru -g\r", "se -p\r", "ti u\r"}));
  EXPECT_EQ(m.gps_state.fix, 1);
  EXPECT_EQ(m.gps_state.last_time, on_test_day(12, 0, 30));
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));
  // The minutes carry their own decimals: 7.04 / 60 is 0.1173 degrees. West is negative.
  EXPECT_NEAR(m.position.latitude, 48 + 7.04 / 60, 1e-4);
  EXPECT_NEAR(m.position.longitude, -(11 + 31.0 / 60), 1e-4);
  // Each command's output from row 7, column 13, over the one before (without
  // trailing blanks, so the longer line shows through); the clock on row 24.
  EXPECT_EQ(q.r.row(7).substr(12, 16), "Fix and timetate");
  // This line is longer than the Nav line it covers, so nothing old shows. In row 7 the 16
  // characters of "  Receiver state" outlast the 12 of "Fix and time" and leave "tate".
  EXPECT_EQ(q.r.row(8).substr(12, kPos.size()), kPos);
  EXPECT_EQ(q.r.row(9).substr(12, 12), "Height 12 m ");
  EXPECT_EQ(q.r.row(24).substr(12, 28), "UTC : " + kTime);
}

TEST(GpsQueryRun, WhatEndsTheReadingWithoutAClockSetting) {
  // Each case spoils one thing: the last letter of the position line is N, not A; the receiver's
  // time is 25 minutes from the PC's 12:00; or the mode is 0. All end with fix 0, where a good
  // reading gives 1.
  const struct {
    const char* legend;
    std::string pos, time, nav;
    int16_t fix;
  } cases[] = {
      {"not tracking", "Pos        48 07.04 N 011 31.00 W    12:00:30      N", kTime, "  Nav  mode        3", 0},
      {"receiver clock 25 min off", kPos, "26-12-31  12:25:40 UTC", "  Nav  mode        3", 0},
      {"not navigating", kPos, kTime, "  Nav  mode        0", 0},
  };
  for (const auto& c : cases) {
    RunRig q(c.pos, c.time, c.nav);
    q.r.read(kGpsQuiet);
    EXPECT_EQ(q.r.morb().gps_state.fix, c.fix) << c.legend;
    EXPECT_EQ(q.r.clock().set_count, 0) << c.legend;
  }
}

TEST(GpsQueryRun, APosLineWithoutSecondsTakesSecondZero) {
  // Only the fix time loses its seconds; the PC clock still follows "ti u", 12:00:40 plus one
  // second.
  RunRig q("Pos        48 07.04 S 011 31.00 E    12:00      A");
  EXPECT_EQ(q.r.read(kGpsQuiet), 0);
  EXPECT_EQ(q.r.morb().gps_state.last_time, on_test_day(12, 0, 0));
  EXPECT_NEAR(q.r.morb().position.latitude, -(48 + 7.04 / 60), 1e-4);
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));
}

TEST(GpsQueryRun, LinesThatDoNotFitGiveMinusOne) {
  // The first pair spells out its type because the list's element type is deduced from it; the
  // second can then be plain braces.
  for (const auto& [pos, time] : {std::pair<std::string, std::string>{"Pos        4x 07.04 N", kTime},
                                  {kPos, "26-1x-31  12:00:40 UTC"}}) {
    RunRig q(pos, time);
    EXPECT_EQ(q.r.read(kGpsQuiet), -1) << pos << time;
    EXPECT_EQ(q.r.clock().set_count, 0);
  }
}

TEST(GpsQueryRun, NoTimeLineGivesMinusOne) {
  RunRig q(kPos, "no date here");
  EXPECT_EQ(q.r.read(kGpsQuiet), -1);
  EXPECT_EQ(q.r.clock().set_count, 0);
}

TEST(GpsQueryRun, ASilentReceiverEndsTheReading) {
  // No peer is attached, so the first carriage return stays unanswered and no command follows it.
  GpsRig r(4, "Command line");
  EXPECT_EQ(r.read(kGpsQuiet), -999);
  EXPECT_EQ(r.port->written_text(), "\r");
}

}  // namespace
}  // namespace morb
