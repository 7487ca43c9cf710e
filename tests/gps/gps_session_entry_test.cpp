// The interactive session offers the date and time entry by hand whenever the
// GPS reading did not set the clock, whatever the reason.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "program/transmitter_session.hpp"
#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::gga;
using test::kSecondUs;
using test::rmc;
using test::zda;
using Sentences = std::vector<std::string>;

// An all-blank row gives npos, and npos + 1 wraps to 0, so the whole row is erased and the result
// is empty; "AB  " is cut from index 2.
std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

TEST(GpsSessionEntry, EveryReadingThatDidNotSetTheClockLeadsToTheEntryByHand) {
  const struct {
    const char* legend;
    int16_t kind;
    const char* name;
    // Seconds the receiver runs behind the PC clock. feed() subtracts it, so -10 makes the
    // sentences 10 s ahead of the PC.
    int64_t lag_s;
    std::function<Sentences(int64_t)> make;
    bool refuse = false;
    bool midnight = false;
  } cases[] = {
      {"no usable fix", 7, "Receiver GGA", 0, [](int64_t s) { return Sentences{gga(s, 0)}; }},
      {"no wanted sentence", 7, "Receiver RMC", 0, [](int64_t s) { return Sentences{gga(s)}; }},
      {"near midnight", 2, "Receiver RMC   ZDA", -10, [](int64_t s) { return Sentences{rmc(s), zda(s)}; },
       false, true},
      {"refused by the system", 2, "Receiver RMC   ZDA", -10,
       [](int64_t s) { return Sentences{rmc(s), zda(s)}; }, true},
      {"RMC and ZDA dates disagree", 2, "Receiver RMC   ZDA", 0,
       [](int64_t s) { return Sentences{rmc(s), zda(s + 86400)}; }},
      {"a kind that reads nothing", 5, "Receiver RMC", 0, [](int64_t s) { return Sentences{rmc(s)}; }},
      {"silent", 2, "Receiver RMC   ZDA", 0, [](int64_t) { return Sentences{}; }},
      {"unreadable sentence", 7, "Receiver RMC", 0, [](int64_t) { return Sentences{"$GPRMC,,V,,*53"}; }},
  };
  for (const auto& c : cases) {
    GpsRig r(c.kind, c.name);
    r.morb().goes.name = "SUTRON              ";
    // Has to come before feed(), which takes the receiver's time from the PC clock: set to
    // 23:59:00 with a lag of -10, the first sentences say 23:59:10.
    if (c.midnight) r.clock().set_utc((test::kDayStartS + 23 * 3600 + 59 * 60) * kSecondUs);
    r.clock().refuse_set = c.refuse;
    // Zeroed after the setup, so the check below counts only what the session itself sets.
    r.clock().set_count = 0;
    r.feed(200, c.lag_s, c.make);  // beyond the session's limit
    // The key the reading's notice waits for; then the entry asks for the date
    // and the keys run out.
    r.rig.keyboard.press('k', false, r.clock().monotonic_us() + 190 * kSecondUs);
    int16_t status = -5;
    EXPECT_THROW(transmitter_session(r.morb(), status_of(status)), std::runtime_error) << c.legend;
    // The one queued key was taken, so the session got past the notice before it ran out of input.
    EXPECT_EQ(r.rig.keyboard.left(), 0u) << c.legend;
    EXPECT_EQ(trimmed(r.row(8)), "Enter date and time in GMT time.") << c.legend << "\n" << r.rig.screen.dump();
    // This holds for the refused case too: a refused set must leave the count at 0.
    EXPECT_EQ(r.clock().set_count, 0) << c.legend;
    EXPECT_FALSE(r.port->is_open) << c.legend;
  }
}

// The counterpart with a receiver 20 s ahead. No key is queued, so the session ends by the
// exception when it wants one, and row 9 shows which question it had reached.
TEST(GpsSessionEntry, AReadingThatSetTheClockAsksNoDate) {
  GpsRig r(2, "Receiver RMC   ZDA");
  r.morb().goes.name = "SUTRON              ";
  r.feed(10, -20, [](int64_t s) { return Sentences{rmc(s), zda(s)}; });
  int16_t status = -5;
  EXPECT_THROW(transmitter_session(r.morb(), status_of(status)), std::runtime_error);
  EXPECT_EQ(trimmed(r.row(9)), "Do you want to check SUTRON transmitter status(Y/N)>");
  EXPECT_GT(r.clock().set_count, 0);
}

}  // namespace
}  // namespace morb
