/*
 * Runs the transmitter session from the setting of the PC clock to the status question and the
 * set-up dialogue, with typed keys and a virtual clock. A GPS reading comes first when one is
 * fitted; if it fails, or there is none, date and time are asked for by hand. Many tests let the
 * keys run out on purpose: the keyboard then throws, and the screen can be examined at the prompt
 * where the session stopped. The later fixture puts a simulated receiver in place of the fake
 * reading, and the last tests check the parsers of typed dates and times alone.
 */
#include "program/transmitter_session.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "program/morb.hpp"
#include "console/clock_entry.hpp"
#include "goes/goes_test_rig.hpp"
#include "program/gps_session_link.hpp"
#include "gps/gps_test_rig.hpp"

namespace morb::test {
namespace {

// This and the next are indexes into the system words of Morb; a test turns a device on by storing
// 1 there.
constexpr int kGoesEnabledWord = 9;
constexpr int kGpsEnabledWord = 10;
constexpr int64_t kNewYearsEve = 1798675200;  // 2026-12-31 00:00:00 UTC, a Thursday

// The GPS reading as the session sees it: the calls in order, and the status
// the reading ends with.
class FakeGpsSession : public GpsSessionLink {
 public:
  Status open(Morb&, Status) override {
    calls.push_back("open");
    return status_of(open_status);
  }
  // Records the incoming status along with the mode, so one comparison of calls shows both the
  // order and what open handed on.
  Status set_clock(Morb&, int16_t mode, Status incoming) override {
    calls.push_back("set_clock " + std::to_string(mode) + " after " + std::to_string(value_of(incoming)));
    return status_of(reading_status);
  }
  void close(Morb&) override { calls.push_back("close"); }
  int16_t open_status = 0;
  // 0 lets the session skip the entry by hand; a test sets a failure such as -999 to force it.
  int16_t reading_status = 0;
  std::vector<std::string> calls;
};

struct SessionTest : ::testing::Test {
  // The session starts at 10:11:12, which is 36672 s after midnight, the number added to
  // kNewYearsEve in the tests below.
  SessionTest() {
    m().console.colours = {7, 1, 3};
    r.set_time_of_day(10, 11, 12);
  }
  Morb& m() { return r.morb(); }
  // Sets both the word and the session pointer. Without this call the tests go straight to the
  // entry by hand.
  void with_gps() {
    m().system.word(kGpsEnabledWord) = 1;
    m().gps_session = &gps;
  }
  void type(const std::string& keys) { r.rig.keyboard.type(keys); }
  // The incoming -5 differs from the -1 and 0 expected back, so a status merely passed through
  // would be noticed. Keys left over mean that the session ended before a prompt the test had
  // answered.
  int16_t run(int16_t status = -5) {
    status = value_of(transmitter_session(m(), status_of(status)));
    EXPECT_EQ(r.rig.keyboard.left(), 0u);
    return status;
  }
  // Runs until the session waits for a key the test has not typed.
  void run_until_keys_run_out() {
    // The exception comes from the keyboard with nothing left to give, so it marks a session still
    // waiting, not one that ended.
    int16_t status = -5;
    EXPECT_THROW(transmitter_session(m(), status_of(status)), std::runtime_error);
  }
  // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is erased and
  // the result is empty.
  std::string trimmed(int row) {
    std::string t = r.rig.screen.row_text(row);
    return t.erase(t.find_last_not_of(' ') + 1);
  }
  int64_t utc_s() { return r.rig.clock.utc_us() / 1000000; }

  GoesRig r;
  FakeGpsSession gps;
};

TEST_F(SessionTest, GpsThatSetsTheClockLeadsStraightToTheQuestion) {
  with_gps();
  run_until_keys_run_out();
  EXPECT_EQ(gps.calls, (std::vector<std::string>{"open", "set_clock 0 after 0", "close"}));
  EXPECT_EQ(trimmed(9), "Do you want to check SUTRON transmitter status(Y/N)>")
      << "the name's 14 trailing blanks are not shown";
  EXPECT_EQ(r.rig.screen.dump().find("Enter date"), std::string::npos);
}

// A failed opening does not stop the session: the reading is still called and receives the -1.
TEST_F(SessionTest, StatusOfTheOpeningReachesTheReading) {
  with_gps();
  gps.open_status = -1;
  gps.reading_status = -999;
  run_until_keys_run_out();
  EXPECT_EQ(gps.calls[1], "set_clock 0 after -1");
  EXPECT_EQ(trimmed(8), "Enter date and time in GMT time.") << "a failed reading: by hand";
}

// Without a GPS the first stop is the date prompt. Its text takes 27 columns, so the cursor waits
// in column 28, on the first underscore. The date field has ten places, enough for 12-31-2026.
TEST_F(SessionTest, ManualEntryScreen) {
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(1).substr(60), "GMT26/12/31 10:11:12") << "the date and time shown";
  EXPECT_EQ(trimmed(8), "Enter date and time in GMT time.");
  EXPECT_EQ(r.rig.screen.attr_at(8, 1), make_attr(7, 3));
  EXPECT_EQ(trimmed(10), "Current date is Thu 12-31-2026");
  EXPECT_EQ(trimmed(11), "Enter new date (mm-dd-yy): __________");
  EXPECT_EQ(r.rig.screen.cursor_col(), 28);
  EXPECT_TRUE(gps.calls.empty());
}

// The two N answers go to the status question and the set-up dialogue. The second gives the result
// -1, and nothing has been sent to the transmitter by then.
TEST_F(SessionTest, TypedDateAndTimeSetTheClockThenTheDialoguesFollow) {
  type("07-04-27\r" "20:21:22\r" "N\r" "N\r");
  EXPECT_EQ(run(), -1) << "the set-up dialogue's N";
  EXPECT_EQ(utc_s(), 1814732482) << "2027-07-04 20:21:22";
  EXPECT_EQ(r.peer->commands.size(), 0u);
}

TEST_F(SessionTest, TimeDialogueFollowsTheDateAfterABlankLine) {
  type("\r");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(12), "");
  EXPECT_EQ(trimmed(13), "Current time is 10:11:12.00");
  EXPECT_EQ(trimmed(14), "Enter new time: ___________");
}

// The count matters as well as the time: a blank entry must not set the clock even to the value it
// already has.
TEST_F(SessionTest, BlankEntriesKeepTheClock) {
  type("\r" "\r" "N\r" "N\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(utc_s(), kNewYearsEve + 36672);
  EXPECT_EQ(r.rig.clock.set_count, 0);
}

// A refused entry is asked again on the rows below, not over the old one, which moves the time
// dialogue two rows down. The valid date is applied at once and keeps the time of day, so the
// clock is exactly one day back while the time is still being asked.
TEST_F(SessionTest, InvalidEntriesAreAskedAgain) {
  type("13-40-26\r" "12-30-26\r" "25:00\r");
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(11), "Enter new date (mm-dd-yy): 13-40-26");
  EXPECT_EQ(trimmed(12), "Invalid date");
  EXPECT_EQ(trimmed(13), "Enter new date (mm-dd-yy): 12-30-26");
  EXPECT_EQ(trimmed(17), "Invalid time");
  EXPECT_EQ(trimmed(18), "Enter new time: ___________");
  EXPECT_EQ(utc_s(), kNewYearsEve - 86400 + 36672) << "the date taken, the time not yet";
}

// The "k" answers the notice. No time is typed, and run requires that no key is left, so the
// refusal ends the session before the time and status prompts.
TEST_F(SessionTest, RefusedDateEndsTheSessionWithTheMessage) {
  r.rig.clock.refuse_set = true;
  type("07-04-27\r" "k");
  EXPECT_EQ(run(), value_of(kClockSetRefused));
  EXPECT_NE(r.rig.screen.dump().find("Cannot set date/time. COMMAND.COM not in path.\n"
                                     "Hit any key to continue>"),
            std::string::npos)
      << r.rig.screen.dump();
  EXPECT_EQ(r.rig.speaker.tones, 1);
  EXPECT_EQ(r.rig.screen.dump().find("Do you want to check"), std::string::npos);
}

// The "k" is used up between the two answers, while the status is being listed. The first command
// tells the paths apart: "?" here, "E0" when the transmitter is set up.
TEST_F(SessionTest, YesToTheQuestionListsTheStatusThenTheSetUpDialogue) {
  with_gps();
  m().system.word(kGoesEnabledWord) = 1;
  type("Y\r" "k" "N\r");
  EXPECT_EQ(run(), -1);
  ASSERT_FALSE(r.peer->commands.empty());
  EXPECT_EQ(r.peer->commands.front(), "?") << "the readiness check of the listing";
}

// Only the set-up question is answered with Y. The bathy slot is given a channel, interval and
// time and enabled first; 30000 and 1500 are hhmmss without leading zeros, 03:00:00 and 00:15:00.
TEST_F(SessionTest, YesToTheSetUpQuestionInitialisesTheTransmitter) {
  with_gps();
  m().system.word(kGoesEnabledWord) = 1;
  m().goes.bathy().id = "XXXXXXXX";
  m().goes.bathy().channel = 97;
  m().goes.bathy().interval = 30000;
  m().goes.bathy().time = 1500;
  m().goes.bathy().enabled = 1;
  type("N\r" "Y\r");
  EXPECT_EQ(run(), 0);
  ASSERT_FALSE(r.peer->commands.empty());
  EXPECT_EQ(r.peer->commands.front(), "E0");
  EXPECT_EQ(m().goes.adopt_buffer_sizes, 1);
}

// The session with the GPS reading itself, against an NMEA receiver on port 0.
struct SessionWithReceiver : ::testing::Test {
  // The name is padded with blanks to 20 characters, as the configuration keeps it; the question
  // shows it without them.
  SessionWithReceiver() { gps.morb().goes.name = "SUTRON              "; }
  void run_until_keys_run_out() {
    int16_t status = -5;
    EXPECT_THROW(transmitter_session(gps.morb(), status_of(status)), std::runtime_error);
  }
  std::string trimmed(int row) {
    std::string t = gps.row(row);
    return t.erase(t.find_last_not_of(' ') + 1);
  }
  GpsRig gps{2, "Receiver RMC   ZDA  "};
};

// The PC clock must end 20 s ahead of where it started, with up to two seconds more for the
// reading itself. The port is already closed while the status question waits.
TEST_F(SessionWithReceiver, ReceiverTimeSetsTheClockAndNoDateIsAsked) {
  const int64_t pc = gps.pc_s();
  gps.feed(10, -20, [](int64_t s) { return std::vector<std::string>{rmc(s), gga(s), zda(s)}; });
  run_until_keys_run_out();
  EXPECT_GE(gps.pc_s(), pc + 20);
  EXPECT_LE(gps.pc_s(), pc + 22);
  EXPECT_EQ(trimmed(9), "Do you want to check SUTRON transmitter status(Y/N)>");
  EXPECT_FALSE(gps.port->is_open);
}

TEST_F(SessionWithReceiver, SilentReceiverLeadsToTheEntryByHand) {
  // The key the reading's failure notice waits for, after the 3 s without an answer.
  gps.rig.keyboard.press('k', false, gps.clock().monotonic_us() + 10 * kSecondUs);
  run_until_keys_run_out();
  EXPECT_EQ(trimmed(8), "Enter date and time in GMT time.");
  EXPECT_EQ(gps.rig.speaker.tones, 1);
  EXPECT_FALSE(gps.port->is_open);
}

// An entry and the three fields it gives (year, month, day or hour, minute,
// second); empty when refused.
struct EntryCase {
  const char* text;
  std::optional<std::array<int, 3>> fields;
};

// Turns the parsed date into an optional array, so that one comparison covers both a refusal and
// the three values.
std::optional<std::array<int, 3>> date_fields(std::string_view text) {
  const auto d = parse_entered_date(text);
  if (!d) return std::nullopt;
  return std::array<int, 3>{d->year, d->month, d->day};
}

std::optional<std::array<int, 3>> time_fields(std::string_view text) {
  const auto t = parse_entered_time(text);
  if (!t) return std::nullopt;
  return std::array<int, 3>{t->hour, t->minute, t->second};
}

using Refused = std::nullopt_t;
constexpr Refused kRefused = std::nullopt;

// Two-digit years from 80 belong to the 1900s and those up to 79 to the 2000s: 80 gives 1980, 79
// gives 2079. Dash, slash and dot all separate, and blanks around the entry are ignored but not
// inside it. 02-29-81 is refused because 1981 is no leap year.
TEST(EnteredDate, ReadLikeTheDosDateCommand) {
  const EntryCase cases[] = {
      {"12-31-26", {{2026, 12, 31}}},  {"1/2/1999", {{1999, 1, 2}}},
      {" 02.29.80 ", {{1980, 2, 29}}}, {"02-29-81", kRefused},
      {"12-31-79", {{2079, 12, 31}}},  {"01-01-2100", kRefused},
      {"13-01-26", kRefused},          {"12-31", kRefused},
      {"12-3a-26", kRefused},          {"12--26", kRefused},
      {"12-31-26-1", kRefused},        {"1 2-31-26", kRefused},
  };
  for (const EntryCase& c : cases) EXPECT_EQ(date_fields(c.text), c.fields) << c.text;
}

// Minutes and seconds left out count as 0. Hundredths are accepted after the seconds and dropped
// without rounding, so 23:59:59.99 stays 23:59:59; after the minutes, or with three digits, they
// are refused. Hour 24 is refused too, unlike in the transmitter's status lines.
TEST(EnteredTime, ReadLikeTheDosTimeCommand) {
  const EntryCase cases[] = {
      {"7", {{7, 0, 0}}},              {"07:05", {{7, 5, 0}}},
      {"23:59:59", {{23, 59, 59}}},    {"23:59:59.99", {{23, 59, 59}}},
      {"24:00", kRefused},             {"12:60", kRefused},
      {"12:30:60", kRefused},          {"12:30.5", kRefused},
      {"12:30:00.123", kRefused},      {"1:2:3:4", kRefused},
      {"123:00", kRefused},            {"ab", kRefused},
  };
  for (const EntryCase& c : cases) EXPECT_EQ(time_fields(c.text), c.fields) << c.text;
}

}  // namespace
}  // namespace morb::test
