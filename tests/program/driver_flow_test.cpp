#include "program/driver_flow.hpp"
#include "devices/exit_status.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "program/driver_steps.hpp"
#include "devices/program_exit.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

using test::Rig;

// Records the steps the driver takes; each report step answers from a queue.
class ScriptedSteps : public DriverSteps {
 public:
  std::vector<std::string> calls;
  int16_t goes_status = 0;
  int32_t type = 0;
  std::deque<int16_t> report_answers;
  int16_t find_status = 0;
  int32_t points = 10;
  int32_t sent_mark = 0;
  int16_t tesac_status = 0;
  int16_t session_status = 0;
  int16_t listing_pause = -1;
  bool status_read = true;  // what the listing's status read gives

  void note(const std::string& s) { calls.push_back(s); }
  int16_t answer() {
    if (report_answers.empty()) return 0;
    int16_t a = report_answers.front();
    report_answers.pop_front();
    return a;
  }
  Status read_goes_config(Morb&) override { note("goes"); return status_of(goes_status); }
  Status read_gps_config(Morb&) override { note("gps"); return Status::kOk; }
  void init_report_values(Morb&) override { note("init"); }
  void read_bufrs_config(Morb&) override { note("bufrs"); }
  Status read_xbtmet_config(Morb&) override { note("xbtmet"); return Status::kOk; }
  int32_t message_type(Morb&) override { return type; }
  int32_t requested_drop(Morb&) override { return 23; }
  // A report step's answer, and what became of its load: 0 loaded, another failed.
  Status loaded(Morb& m, int16_t a) {
    (a == 0 ? m.report_loaded : m.load_failed) = true;
    return status_of(a);
  }
  Status ship_report(Morb& m) override { note("ship"); return loaded(m, answer()); }
  Status find_drop(Morb&) override { note("find"); return status_of(find_status); }
  int32_t drop_point_count(Morb&) override { return points; }
  int32_t drop_sent_mark(Morb&) override { return sent_mark; }
  void prepare_bathy(Morb&) override { note("prepare"); }
  Status bathy_report(Morb& m) override { note("bathy"); return loaded(m, answer()); }
  void mark_drop_sent(Morb&) override { note("mark"); }
  Status validate_tesac(Morb&, std::string_view name) override {
    note("validate " + std::string(name));
    return status_of(tesac_status);
  }
  Status tesac_report(Morb& m) override { note("tesac"); return loaded(m, answer()); }
  Status transmitter_session(Morb&, Status) override { note("session"); return status_of(session_status); }
  Status status_listing(Morb& m, int16_t dest, Status incoming, int16_t pause) override {
    note("listing " + std::to_string(dest));
    m.goes.status_read = status_read;
    listing_pause = pause;
    return incoming;
  }
  Status write_goes_config(Morb&) override {
    note("write goes");
    return Status::kOk;
  }
};

std::string cfsys_with_delay(int ms) {
  std::string bytes(72, '\0');
  bytes[12] = char(ms & 0xFF);
  bytes[13] = char(ms >> 8);
  return bytes;
}

struct DriverRun {
  Rig rig;
  ScriptedSteps steps;
  int status = -1;
  std::string joined() const {
    std::string s;
    for (auto& c : steps.calls) s += (s.empty() ? "" : ", ") + c;
    return s;
  }
  void go(const std::string& tail) {
    if (!rig.dir.exists("CFSYS.CFG")) rig.dir.write("CFSYS.CFG", cfsys_with_delay(1500));
    status = run_driver(rig.morb, steps, tail);
  }
};

TEST(Driver, SelectorFourListsWithAPause) {
  DriverRun r;
  r.go("4");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.joined(), "goes, gps, listing 0, write goes");
  EXPECT_EQ(r.steps.listing_pause, 1);
  EXPECT_EQ(r.rig.clock.slept_us, 0);
}

TEST(Driver, OtherSelectorsRunTheSessionFirst) {
  for (std::string tail : {"", "5", "x 2", "Z"}) {
    DriverRun r;
    r.go(tail);
    EXPECT_EQ(r.joined(), "goes, gps, session, listing 0, write goes") << tail;
  }
}

TEST(Driver, SessionEndedByTheOperatorFinishes) {
  DriverRun r;
  r.steps.session_status = -1;
  r.go("");
  EXPECT_EQ(r.joined(), "goes, gps, session");
  EXPECT_EQ(r.rig.dir.read("CFSYS.CFG").size(), 72u);
}

TEST(Driver, ReportModeWaitsInsteadOfPausing) {
  DriverRun r;
  r.go("1 PRN");
  EXPECT_EQ(r.joined(), "goes, gps, init, bufrs, xbtmet, ship, listing 0, write goes");
  EXPECT_EQ(r.steps.listing_pause, 0);
  EXPECT_EQ(r.rig.clock.slept_us, 1500000);
  EXPECT_EQ(r.rig.morb.console.trace.device(), ChannelDevice::Printer);
  EXPECT_EQ(r.rig.dir.read("CFSYS.CFG")[22], 0);  // report_mode is false in the file
}

TEST(Driver, SelectorZeroRefusals) {
  for (int32_t t : {7, 2147483647, -5}) {
    DriverRun r;
    r.steps.type = t;
    r.rig.keyboard.type(" ");
    r.go("0");
    EXPECT_EQ(r.status, exit_status::kNothingToSend);
    EXPECT_EQ(r.joined(), "goes, gps, init, bufrs, xbtmet") << t;
    EXPECT_NE(r.rig.screen.dump().find("Message type can not be sent via GOES.  Aborting send"),
              std::string::npos);
    EXPECT_EQ(r.rig.speaker.tones, 1);
  }
}

TEST(Driver, SelectorZeroKinds) {
  struct Case {
    int32_t type;
    std::string calls;
  } cases[] = {
      {8, "goes, gps, init, bufrs, xbtmet, ship, listing 0, write goes"},
      {9, "goes, gps, init, bufrs, xbtmet, find, prepare, bathy, mark, listing 0, write goes"},
      {10, "goes, gps, init, bufrs, xbtmet, validate SDATA\\TESAC.DAT, tesac, listing 0, write goes"},
      {11, "goes, gps, init, bufrs, xbtmet, listing 0, write goes"},
      {65543, "goes, gps, init, bufrs, xbtmet, listing 0, write goes"},  // low 16 bits are 0
  };
  for (const auto& c : cases) {
    DriverRun r;
    r.steps.type = c.type;
    r.go("0");
    EXPECT_EQ(r.joined(), c.calls) << c.type;
  }
}

TEST(Driver, InitialisationLoopComposesAgain) {
  DriverRun r;
  r.steps.report_answers = {1, 0};
  r.rig.keyboard.type("y\r");
  r.go("1");
  EXPECT_EQ(r.joined(),
            "goes, gps, init, bufrs, xbtmet, ship, session, init, bufrs, xbtmet, ship, listing 0, write goes");
  EXPECT_EQ(r.rig.keyboard.left(), 0u);  // the question took the answer
}

TEST(Driver, DecliningInitialisationFinishes) {
  DriverRun r;
  r.steps.report_answers = {1};
  r.rig.keyboard.type("n\r");
  r.go("1");
  EXPECT_EQ(r.joined(), "goes, gps, init, bufrs, xbtmet, ship");
  EXPECT_EQ(r.rig.dir.read("CFSYS.CFG").size(), 72u);
}

TEST(Driver, NoRoomFinishesWithoutListing) {
  DriverRun r;
  r.steps.report_answers = {-2};
  r.go("1");
  EXPECT_EQ(r.joined(), "goes, gps, init, bufrs, xbtmet, ship");
}

TEST(Driver, BathyMarksOnlyAfterSuccess) {
  DriverRun failed;
  failed.steps.report_answers = {-1};
  failed.go("2");
  EXPECT_EQ(failed.joined(), "goes, gps, init, bufrs, xbtmet, find, prepare, bathy, listing 0, write goes");
  DriverRun init;
  init.steps.report_answers = {1};
  init.rig.keyboard.type("n\r");
  init.go("2");
  EXPECT_EQ(init.joined(), "goes, gps, init, bufrs, xbtmet, find, prepare, bathy");
}

TEST(Driver, BathyRefusals) {
  DriverRun missing;
  missing.steps.find_status = 3;
  missing.rig.keyboard.type(" ");
  missing.go("2");
  EXPECT_EQ(missing.joined(), "goes, gps, init, bufrs, xbtmet, find");
  EXPECT_NE(missing.rig.screen.dump().find(" Drop number 23"), std::string::npos);
  EXPECT_NE(missing.rig.screen.dump().find("Unable to find the requested drop. Aborting send"), std::string::npos);

  DriverRun empty;
  empty.steps.points = 0;
  empty.rig.keyboard.type(" ");
  empty.go("2");
  EXPECT_NE(empty.rig.screen.dump().find("No profile data.  Aborting send."), std::string::npos);

  DriverRun sent;
  sent.steps.sent_mark = 11;
  sent.rig.keyboard.type("n\r");
  sent.go("2");
  EXPECT_EQ(sent.joined(), "goes, gps, init, bufrs, xbtmet, find, prepare");
}

TEST(Driver, TesacWithoutMessageTypeStillLists) {
  DriverRun r;
  r.steps.type = 0;
  r.go("3");
  EXPECT_EQ(r.joined(), "goes, gps, init, bufrs, xbtmet, validate SDATA\\TESAC.DAT, listing 0, write goes");
  DriverRun bad;
  bad.steps.tesac_status = 1;
  bad.rig.keyboard.type(" ");
  bad.go("3");
  EXPECT_NE(bad.rig.screen.dump().find("TESAC.DAT message incorrect.  Aborting send.\n"
                                       " Linux path: " + bad.rig.dir.file("SDATA/TESAC.DAT") + "\n"),
            std::string::npos)
      << bad.rig.screen.dump();
}

// The exit status says what became of the run: a report loaded and confirmed, the
// status read, or why not.
TEST(Driver, TheExitStatusSaysWhatBecameOfTheRun) {
  const struct {
    const char* legend;
    const char* tail;
    std::deque<int16_t> answers;
    int32_t points = 10;
    int32_t sent_mark = 0;
    const char* keys = "";
    bool status_read = true;
    int status;
  } cases[] = {
      {"a SHIP report loaded", "1", {0}, 10, 0, "", true, exit_status::kDone},
      {"a BATHY report loaded", "2", {0}, 10, 0, "", true, exit_status::kDone},
      {"not taken by the transmitter", "1", {-1}, 10, 0, "", true, exit_status::kTransmitterFailed},
      {"no room", "2", {-2}, 10, 0, "", true, exit_status::kTransmitterFailed},
      {"initialisation declined", "2", {1}, 10, 0, "n\r", true, exit_status::kTransmitterFailed},
      {"initialised, then loaded", "1", {1, 0}, 10, 0, "y\r", true, exit_status::kDone},
      {"no profile data", "2", {}, 0, 0, " ", true, exit_status::kNothingToSend},
      {"already sent, not again", "2", {}, 10, 7, "n\r", true, exit_status::kNothingToSend},
      {"the listing read the status", "4", {}, 10, 0, "", true, exit_status::kDone},
      {"the listing read no status", "4", {}, 10, 0, "", false, exit_status::kTransmitterFailed},
      {"the session", "", {}, 10, 0, "", false, exit_status::kDone},
  };
  for (const auto& c : cases) {
    DriverRun r;
    r.steps.report_answers = c.answers;
    r.steps.points = c.points;
    r.steps.sent_mark = c.sent_mark;
    r.steps.status_read = c.status_read;
    r.rig.keyboard.type(c.keys);
    r.go(c.tail);
    EXPECT_EQ(r.status, c.status) << c.legend << ": " << r.joined();
  }
}

TEST(Driver, MissingGoesConfigStopsWithoutWriting) {
  DriverRun r;
  r.steps.goes_status = 1;
  r.rig.keyboard.type("\r");
  r.rig.dir.write("CFSYS.CFG", cfsys_with_delay(0));
  try {
    r.go("4");
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_NE(r.rig.screen.dump().find(" CFGOES.CFG file missing."), std::string::npos);
  EXPECT_EQ(r.rig.dir.read("CFSYS.CFG"), cfsys_with_delay(0));
}

}  // namespace
}  // namespace morb
