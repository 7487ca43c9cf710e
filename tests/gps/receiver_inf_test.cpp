/*
 * Reads a kind 3 receiver through a scripted peer and checks the commands sent, the fix, the
 * position and the PC clock. A first reading asks $DTE, then ?INF for the fix, then ?SLP{2} or
 * ?UTC{} for the time, as the sign of the DTE value decides. InfRig holds a set of replies that
 * works, and tests replace single replies by their index in its rules, so the order of that list
 * matters.
 */
#include "gps/receiver_inf.hpp"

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

const std::string kQ = "\x9B\\TNLC\\";
std::string reply(const std::string& body) { return kQ + body + "\x9C"; }

// A kind 3 receiver 40 s ahead of the PC clock (12:00:00): fix at 12:00:30,
// 48 07.038 S, 011 31.000 W.
struct InfRig {
  // dte becomes field 3 of the DCE reply and fix_state the last field of the INF reply; the
  // defaults give a reading that succeeds.
  explicit InfRig(int dte = 1, int fix_state = 0) {
    peer.rules = {
        {kQ + "$DTE{}", {reply("$DCE{0,0," + std::to_string(dte) + "}")}},
        {kQ + "?INF{}", {reply("$INF{3,1,0,8,5,2,1,0,48,07,038,1,011,31,000,1,12:00:30,7," +
                               std::to_string(fix_state) + "}")}},
        {kQ + "?SLP{2}", {reply("$SLP{2,12,31,2026,12:00:40}")}},
        {kQ + "?UTC{}", {reply("$UTC{12:00:40}")}},
    };
    // Tests change replies after this call and see the effect, so the rules must be looked up when
    // a command arrives.
    peer.attach(*r.port);
  }
  GpsRig r{3, "Query INF"};
  QueryPeer peer;
};

TEST(GpsQueryInf, DateAndTimeFromSlpWhenTheDteValueIsPositive) {
  InfRig q(1);
  EXPECT_EQ(q.r.read(kGpsInteractive), 0);
  Morb& m = q.r.morb();
  // The \x12 goes only before the first command of a reading: $DTE here, ?INF in the second
  // reading below.
  EXPECT_EQ(q.peer.commands, (std::vector<std::string>{"\x12" + kQ + "$DTE{}", kQ + "?INF{}", kQ + "?SLP{2}"}));
  EXPECT_EQ(m.gps_state.dte_value, 1.0f);
  EXPECT_EQ(m.gps_state.fix, 1);
  // The fix keeps the INF reply's own 12:00:30; the 12:00:40 of the SLP reply is for the clock.
  EXPECT_EQ(m.gps_state.last_time, on_test_day(12, 0, 30));
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));  // one second for the reply's way
  EXPECT_NEAR(m.position.latitude, -48.1173, 1e-4);  // field 12 is 1: south
  EXPECT_NEAR(m.position.longitude, -11.5167, 1e-4);
  EXPECT_EQ(q.r.row(7).substr(64, 12), "PC clock SET");
  // The replies are echoed, each over the one before.
  EXPECT_EQ(q.r.row(14).substr(0, 12), "\x9B\\TNLC\\$SLP{");
  // The DTE value is kept: the next reading does not ask for it.
  q.peer.commands.clear();
  EXPECT_EQ(q.r.read(kGpsQuiet), 0);
  EXPECT_EQ(q.peer.commands, (std::vector<std::string>{"\x12" + kQ + "?INF{}", kQ + "?SLP{2}"}));
}

TEST(GpsQueryInf, TimeOfDayFromUtcOnThePcDateWhenTheDteValueIsNegative) {
  InfRig q(-1);
  EXPECT_EQ(q.r.read(kGpsInteractive), 0);
  EXPECT_EQ(q.peer.commands.back(), kQ + "?UTC{}");
  EXPECT_EQ(q.r.morb().clock_record.work_time.year, 0);
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));
  // No command of this receiver is the echo's key "UTC": every reply goes to row 14.
  EXPECT_EQ(q.r.row(14).substr(0, 12), "\x9B\\TNLC\\$UTC{");
  EXPECT_EQ(q.r.row(13).substr(0, 12), std::string(12, ' '));
}

TEST(GpsQueryInf, AFixStateOtherThanZeroSetsNothing) {
  // The INF reply still holds a full position and time; state 4 alone makes the reading drop them.
  InfRig q(1, 4);
  EXPECT_EQ(q.r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(q.r.morb().gps_state.fix, -1);
  EXPECT_EQ(q.r.clock().set_count, 0);
  EXPECT_EQ(q.r.morb().position.latitude, 0.0f);
}

TEST(GpsQueryInf, ALateDceReplyBeforeTheInfReplyIsReadOver) {
  InfRig q(1);
  // Both replies answer the one ?INF{} query. Fields 12 and 16 are 0 here, so the latitude comes
  // out positive.
  q.peer.rules[1].replies = {reply("$DCE{0,0,1}") +
                             reply("$INF{3,1,0,8,5,2,1,0,48,07,038,0,011,31,000,0,12:00:30,7,0}")};
  EXPECT_EQ(q.r.read(kGpsQuiet), 0);
  EXPECT_NEAR(q.r.morb().position.latitude, 48.1173, 1e-4);
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));
}

TEST(GpsQueryInf, ADateThatDoesNotFitIsMinusOneAndSetsNothing) {
  InfRig q(1);
  // The reply stops after month and day, so the year is the first field that is lacking.
  q.peer.rules[2].replies = {reply("$SLP{2,12,31}")};
  EXPECT_EQ(q.r.read(kGpsQuiet), -1);
  EXPECT_EQ(q.r.clock().set_count, 0);
}

TEST(GpsQueryInf, ASilentReceiverIsAskedFiveTimes) {
  GpsRig r(3, "Query INF");
  QueryPeer peer;
  peer.rules = {{kQ + "$DTE{}", {}}};
  peer.attach(*r.port);
  // The key must be scheduled before the read, which returns only once it comes. Five unanswered
  // queries of 3 s make 15 s, and the failure message then stands for 5 s.
  r.rig.keyboard.press('x', false, r.clock().monotonic_us() + 20 * test::kSecondUs);
  const int64_t start = r.clock().monotonic_us();
  EXPECT_EQ(r.read(kGpsInteractive), kLineTimeout);
  EXPECT_EQ(peer.commands.size(), 5u);
  EXPECT_EQ(r.clock().monotonic_us() - start, 20 * test::kSecondUs);  // 15 s, then the key
  EXPECT_EQ(r.row(9).substr(0, 10), "GPS failed");
}

}  // namespace
}  // namespace morb
