#include "gps/receiver_aj.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/line_helpers.hpp"
#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::on_test_day;
using test::QueryPeer;

const std::string kA = "A 0;48,07,04,0,011,31,00,1,0,2026,12,31,12,00\x9C";
const std::string kJ = "J 0;2026,12,31,12,00,40\x9C";

struct AjRig {
  explicit AjRig(const std::string& a = kA, const std::string& j = kJ) {
    peer.rules = {{"\x9B?A", {a}}, {"\x9B?J", {j}}};
    peer.attach(*r.port);
  }
  GpsRig r{6, "Letters A J"};
  QueryPeer peer;
};

TEST(GpsQueryAj, FixAndPositionFromAAndTheClockFromJ) {
  AjRig q;
  EXPECT_EQ(q.r.read(kGpsInteractive), 0);
  Morb& m = q.r.morb();
  EXPECT_EQ(q.peer.commands, (std::vector<std::string>{"\x9B?A", "\x9B?J"}));
  EXPECT_EQ(m.gps_state.fix, 1);
  EXPECT_EQ(m.gps_state.last_time, on_test_day(12, 0, 0));  // the fix time is to the minute
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));
  EXPECT_NEAR(m.position.latitude, 48 + 7.04 / 60, 1e-4);
  EXPECT_NEAR(m.position.longitude, -(11 + 31.0 / 60), 1e-4);
  // "A" is the echo's key: its reply on row 13, the "J" reply on row 14.
  EXPECT_EQ(q.r.row(13).substr(0, kA.size() - 1), kA.substr(0, kA.size() - 1));
  EXPECT_EQ(q.r.row(14).substr(0, kJ.size() - 1), kJ.substr(0, kJ.size() - 1));
}

TEST(GpsQueryAj, AnUnusableAReplySetsNothing) {
  for (const std::string& a : {std::string("A 0;48,07,04,0,011,31,00,1,3,2026,12,31,12,00\x9C"),  // fix state 3
                               std::string("A 0;,07,04,0,011,31,00,1,0,2026,12,31,12,00\x9C"),   // no degrees
                               std::string("A 0;48,07,04,0,011,31,00,1,0,2026,12\x9C")}) {      // no fix time
    AjRig q(a);
    EXPECT_EQ(q.r.read(kGpsQuiet), value_of(kGpsNotSet)) << a;
    EXPECT_EQ(q.r.morb().gps_state.fix, -1) << a;
    EXPECT_EQ(q.r.clock().set_count, 0) << a;
  }
}

TEST(GpsQueryAj, AJReplyThatDoesNotFitDoesNotSetTheClock) {
  AjRig q(kA, "J 0;2026,,31\x9C");
  q.r.read(kGpsQuiet);
  EXPECT_EQ(q.r.morb().gps_state.fix, 1);
  EXPECT_EQ(q.r.clock().set_count, 0);
}

TEST(GpsQueryAj, OtherLinesAreReadOverAndTheQueryRepeatedEveryTwenty) {
  std::string chatter;
  for (int i = 0; i < 25; ++i) chatter += "Z other line\r";
  AjRig q;
  q.peer.rules[0].replies = {chatter, kA};  // the answer to the second query
  q.peer.rules[0].gap_us = 0;  // the lines are all waiting; the query's flush drops the rest
  EXPECT_EQ(q.r.read(kGpsQuiet), 0);
  EXPECT_EQ(q.peer.commands, (std::vector<std::string>{"\x9B?A", "\x9B?A", "\x9B?J"}));
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));
}

TEST(GpsQueryAj, SilenceFailsTheExchange) {
  GpsRig r(6, "Letters A J");
  const int64_t start = r.clock().monotonic_us();
  EXPECT_EQ(r.read(kGpsQuiet), kLineTimeout);
  // One line wait, then the reason stands for the message delay (500 ms).
  EXPECT_EQ(r.clock().monotonic_us() - start, 3 * test::kSecondUs + 500000);
  EXPECT_EQ(r.port->written_text(), "\x9B?A");
}

}  // namespace
}  // namespace morb
