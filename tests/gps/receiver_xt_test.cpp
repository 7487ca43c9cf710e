/*
 * Reads a kind 8 receiver, which gives the position in reply to "1X" and the date and time in
 * reply to "t". The hemisphere letters sit directly behind the minutes and give the signs. XtRig
 * takes both replies as arguments; a position reply that is unusable or of the wrong kind must
 * leave the PC clock alone.
 */
#include "gps/receiver_xt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::on_test_day;
using test::QueryPeer;

const std::string kX = "X;1;;48,7.04S,011,31.00W;0\x9C";  // "S" is character 13
// Day, month and year come first, then the time.
const std::string kT = "t 0;31,12,2026,12,00,40\x9C";

struct XtRig {
  explicit XtRig(const std::string& x = kX, const std::string& t = kT) {
    peer.rules = {{"\x9B?1X", {x}}, {"\x9B?t", {t}}};
    peer.attach(*r.port);
  }
  GpsRig r{8, "Queries 1X t"};
  QueryPeer peer;
};

TEST(GpsQueryXt, PositionFrom1XAndTheClockFromT) {
  XtRig q;
  EXPECT_EQ(q.r.read(kGpsInteractive), 0);
  Morb& m = q.r.morb();
  EXPECT_EQ(m.gps_state.fix, 1);
  EXPECT_NEAR(m.position.latitude, -(48 + 7.04 / 60), 1e-4);
  EXPECT_NEAR(m.position.longitude, -(11 + 31.0 / 60), 1e-4);
  EXPECT_EQ(m.position.lat_letter, 'S');
  EXPECT_EQ(m.position.lon_letter, 'W');
  // The 1X reply holds no time, so the fix gets the time of the t reply, 12:00:40 plus one second,
  // like the PC clock.
  EXPECT_EQ(m.gps_state.last_time, on_test_day(12, 0, 41));
  EXPECT_EQ(q.r.pc_s(), on_test_day(12, 0, 41));
  // The reply is echoed as received (the letters become ";" only for the field
  // reading after it); "t" is the echo's key.
  EXPECT_EQ(q.r.row(14).substr(0, 27), "X;1;;48,7.04S,011,31.00W;0 ");
  EXPECT_EQ(q.r.row(13).substr(0, 23), kT.substr(0, 23));
}

TEST(GpsQueryXt, AMissingLetterLeavesTheFixUnusable) {
  for (const std::string& x : {std::string("X;1;;48,7.04,011,31.00W;0\x9C"),  // no N or S in 11-15
                               std::string("X;1;;48,7.04N,011,31.00;0\x9C")}) {
    // The t reply stays good, so the missing letter alone keeps the clock from being set.
    XtRig q(x);
    EXPECT_EQ(q.r.read(kGpsQuiet), value_of(kGpsNotSet)) << x;
    EXPECT_EQ(q.r.morb().gps_state.fix, -1) << x;
    EXPECT_EQ(q.r.clock().set_count, 0) << x;
  }
}

TEST(GpsQueryXt, AReplyOfTheWrongKindIsAskedForFiveTimes) {
  // The reply starts with Y instead of X. Only 1X is repeated; "t" is not sent.
  XtRig q("Y;2 something\x9C");
  q.r.read(kGpsQuiet);
  EXPECT_EQ(q.peer.commands, std::vector<std::string>(5, "\x9B?1X"));
  EXPECT_EQ(q.r.clock().set_count, 0);
}

}  // namespace
}  // namespace morb
