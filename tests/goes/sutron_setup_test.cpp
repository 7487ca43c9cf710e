#include "goes/sutron_setup.hpp"

#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "goes/goes_initialise.hpp"
#include "goes/goes_test_rig.hpp"

namespace morb::test {
namespace {

TEST(SutronBufferLine, FieldsAsTheTransmitterTakesThem) {
  struct Case {
    int buffer;
    std::string id;
    int32_t time, interval;
    int16_t channel, preamble, enabled;
    std::string line;
  } cases[] = {
      {1, "XXXXXXXX", 151500, 30000, 97, 0, 1, "S1XXXXXXXX15 15 0003 0009701"},
      {2, "0123ABCD", 0, 0, 123, 1, 0, "S20123ABCD00 00 0000 0012310"},
      {1, "XXXXXXXX", 151500, 30000, 1234, 0, 12, "S1XXXXXXXX15 15 0003 00***0*"},
      {2, "ABCDEF01", -1, -1, 1, 10, 1, "S2ABCDEF01XX XX XXXX XX001*1"},
      {1, "AB", 235959, 13045, 266, 9, 1, "S1AB      23 59 5901 3026691"},
      {1, "AB\rC\x03" "DEF", 10000, 3000, 5, 0, 1, "S1AB C DEF01 00 0000 3000501"},
  };
  for (const auto& c : cases) {
    const std::string line = sutron_buffer_line(c.buffer, c.id, c.time, c.interval, c.channel,
                                                c.preamble, c.enabled);
    EXPECT_EQ(line, c.line) << c.line;
    EXPECT_EQ(line.size(), 28u);
  }
}

TEST(SutronClockLine, SecondIsBlankPaddedNotZeroPadded) {
  EXPECT_EQ(sutron_clock_line(14, 5, 7), "G14 05  7");
  EXPECT_EQ(sutron_clock_line(14, 5, 37), "G14 05 37");
  EXPECT_EQ(sutron_clock_line(0, 0, 1), "G00 00  1");
}

// A Sutron with both slots configured, PC clock at 13:45:12.
struct SetupBench {
  SetupBench() {
    GoesConfig& g = r.morb().goes;
    g.bathy().id = "XXXXXXXX";
    g.bathy().channel = 97;
    g.bathy().preamble = 0;
    g.bathy().enabled = 1;
    g.bathy().time = 1500;  // 00:15:00
    g.bathy().interval = 30000;
    g.met().id = "0123ABCD";
    g.met().channel = 123;
    g.met().preamble = 1;
    g.met().enabled = 0;
    r.set_time_of_day(13, 45, 12);
    start_us = r.rig.clock.monotonic_us();
  }
  int16_t setup() {
    const int16_t status = value_of(goes_setup(r.link()));
    EXPECT_FALSE(r.morb().com.com_is_open(0));
    return status;
  }
  bool shown(const std::string& text) { return r.screen().find(text) != std::string::npos; }

  GoesRig r;
  int64_t start_us = 0;
};

struct SutronSetupTest : ::testing::Test, SetupBench {};

TEST_F(SutronSetupTest, SendsTheWholeSequenceAndBringsTheTimesUpToDate) {
  EXPECT_EQ(setup(), 0);
  const std::vector<std::string> expected = {
      "E0", "S1XXXXXXXX15 15 0003 0009701", "S20123ABCD00 00 0000 0012310", "G13 45 16",
      "G",  "C1", "C2", "E1"};
  EXPECT_EQ(r.peer->commands, expected);
  EXPECT_EQ(r.morb().goes.bathy().time, 151500);
  EXPECT_EQ(r.morb().goes.met().time, 0);
  EXPECT_EQ(r.morb().goes.transmitter_time, 134514);  // the PC time when the met buffer was set
  EXPECT_EQ(r.peer->port->written_text().substr(0, 3), "E0\r");
  EXPECT_TRUE(shown(
      " Starting port.  Transmitter lights should be flashing.\n"
      " Setting up bathy buffer.\n"
      " Setting up met buffer.\n"
      " Setting GOES clock.\n"
      " Clearing buffers.\n"
      " Enabling transmitter."))
      << r.screen();
  EXPECT_EQ(r.peer->dtr_rises, 8);  // one opening per exchange
}

TEST_F(SutronSetupTest, IntervalThatIsNotWholeHoursFollowsTheTrueSeries) {
  r.morb().goes.bathy().time = 1000;     // 00:10:00
  r.morb().goes.bathy().interval = 4500;  // every 45 minutes: ..., 13:40, 14:25
  EXPECT_EQ(setup(), 0);
  EXPECT_EQ(r.peer->commands.at(1), "S1XXXXXXXX14 25 0000 4509701");
}

TEST_F(SutronSetupTest, ClockLineNeverNamesSecond58To00) {
  r.set_time_of_day(14, 5, 54, 300000);  // E0, S1, S2 take a second each: 14:05:57.3
  EXPECT_EQ(setup(), 0);
  EXPECT_EQ(r.peer->commands.at(3), "G14 06  1");
  // The prompt is there at 14:05:57.8; the line (10 characters, 10.417 ms at
  // 9600 bit/s) leaves so that its carriage return is in at 14:06:01.
  const auto& w = r.peer->port->written;
  auto g = std::find_if(w.begin(), w.end(), [](const auto& x) { return x.ch == 'G'; });
  ASSERT_NE(g, w.end());
  EXPECT_EQ(g->at_us - start_us, 6700000 - 10417);
}

TEST_F(SutronSetupTest, FailedBufferSetUpIsShownAndTheSetUpGoesOn) {
  r.peer->answer_for = [](const std::string& cmd, std::string&) { return cmd.rfind("S1", 0) != 0; };
  EXPECT_EQ(setup(), 0);
  EXPECT_EQ(r.peer->commands.size(), 8u);
  std::string waiting;
  for (int i = 0; i < 5; ++i) waiting += " Waiting for an answer on port 0 (Hit ESC to abort)\n";
  EXPECT_TRUE(shown(" Setting up bathy buffer.\n" + waiting +
                    " Sutron GOES failed to respond with valid prompt.\n"
                    " Bathy buffer setup error.\n"
                    " Setting up met buffer."))
      << r.screen();
  EXPECT_FALSE(shown("Met buffer setup error."));
}

TEST_F(SutronSetupTest, AFailureOutsideTheBufferSetUpsEndsTheAttempt) {
  struct Case {
    std::string failing;
    size_t commands_sent;
  } cases[] = {{"E0", 1}, {"G13 45 16", 4}, {"G", 5}, {"C1", 6}, {"C2", 7}, {"E1", 8}};
  for (const auto& c : cases) {
    SetupBench t;
    t.r.peer->answer_for = [&](const std::string& cmd, std::string&) { return cmd != c.failing; };
    EXPECT_EQ(t.setup(), -1) << c.failing;
    EXPECT_EQ(t.r.peer->commands.size(), c.commands_sent) << c.failing;
  }
}

TEST_F(SutronSetupTest, SilentTransmitterFailsBeforeAnythingIsSent) {
  r.peer->silent = true;
  EXPECT_EQ(setup(), -1);
  EXPECT_TRUE(r.peer->commands.empty());
  EXPECT_FALSE(shown("Setting up bathy buffer."));
}

TEST_F(SutronSetupTest, TransmissionDueAndOperatorAbortsSendsNothing) {
  r.morb().goes.bathy().time = 134520;  // 8 s ahead: inside the window
  r.rig.keyboard.type("Y\r");
  EXPECT_EQ(setup(), -1);
  EXPECT_EQ(r.peer->dtr_rises, 0);
  EXPECT_FALSE(shown("Starting port."));
}

struct GoesInitialiseTest : SutronSetupTest {
  int16_t initialise() {
    r.rig.clock.before_wait = [this] {
      last_screen = r.screen();
      notice_attr = r.rig.screen.attr_at(8, 1);
    };
    return value_of(goes_initialise(r.link()));
  }
  std::string last_screen;  // what the operator saw at the last wait
  uint8_t notice_attr = 0;  // and the colours at row 8, column 1
};

TEST_F(GoesInitialiseTest, SutronShowsItsTitleSetsUpAndEndsOnTheBanner) {
  EXPECT_EQ(initialise(), 0);
  EXPECT_EQ(r.peer->commands.size(), 8u);
  EXPECT_FALSE(shown("Enabling transmitter.")) << "the banner is shown again at the end";
  EXPECT_EQ(r.rig.speaker.tones, 0);
}

TEST_F(GoesInitialiseTest, TitleIsOnTheScreenDuringTheSetUp) {
  std::string title;
  r.rig.clock.before_wait = [&] {
    if (title.empty()) title = r.rig.screen.row_text(7);
  };
  goes_initialise(r.link());
  EXPECT_EQ(title, std::string(14, ' ') + "*** INITIALIZATION OF SUTRON GOES TRANSMITTER ***" +
                       std::string(17, ' '));
}

TEST_F(GoesInitialiseTest, FailureNoticeThenEscGivesUp) {
  r.peer->silent = true;
  r.rig.keyboard.press(keys::kEsc, false, start_us + 40000000);  // after the first attempt
  EXPECT_EQ(initialise(), -1);
  EXPECT_EQ(r.rig.speaker.tones, 1);
  EXPECT_NE(last_screen.find("ESC to abort"), std::string::npos) << last_screen;
  EXPECT_NE(last_screen.find("*** INITIALIZATION OF GOES FAILED ***\nHit any key to continue>"),
            std::string::npos)
      << last_screen;
  EXPECT_EQ(notice_attr, make_attr(r.morb().console.colours.bg, r.morb().console.colours.fg));  // reverse video
  EXPECT_EQ(r.peer->dtr_rises, 6);  // one attempt only
}

TEST_F(GoesInitialiseTest, AnyOtherKeyRetriesTheWholeInitialisation) {
  r.peer->silent = true;
  r.rig.keyboard.press('a', false, start_us + 40000000);
  r.rig.clock.observers.push_back([this](int64_t now) {
    if (now > start_us + 40000000) r.peer->silent = false;
  });
  EXPECT_EQ(initialise(), 0);
  EXPECT_EQ(r.rig.speaker.tones, 1);
  EXPECT_EQ(r.peer->commands.size(), 8u);
}

TEST_F(GoesInitialiseTest, UnsupportedModelIsSetUpWithoutAWordOnTheLine) {
  r.morb().goes.model = 3;
  EXPECT_EQ(initialise(), 0);
  EXPECT_EQ(r.peer->port->opens, 0);
  EXPECT_EQ(r.rig.clock.slept_us, 0);
}

}  // namespace
}  // namespace morb::test
