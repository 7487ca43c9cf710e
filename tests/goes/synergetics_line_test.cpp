#include "goes/synergetics_line.hpp"

#include <gtest/gtest.h>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

struct SynergeticsLineTest : ::testing::Test {
  SynergeticsLineTest() { goes_open_port(r.link()); }
  int64_t elapsed_ms() { return (r.now_us() - start_us) / 1000; }
  // The mode query; returns its status, the mode in mode.
  int16_t query() {
    const ModeAnswer answer = synergetics_mode(r.link());
    mode = answer.mode;
    return value_of(answer.status);
  }

  SynergeticsRig r;
  char mode = '?';
  int64_t start_us = r.now_us();
};

TEST_F(SynergeticsLineTest, RunAndSetupModesSetTheTransmitterStateAndDrain) {
  struct Case {
    char mode;
    int16_t state;
  } cases[] = {{'R', kTransmitterEnabled}, {'S', kTransmitterNotEnabled}};
  for (const auto& c : cases) {
    r.peer->mode = c.mode;
    r.morb().goes.transmitter_state = -1;
    start_us = r.now_us();
    EXPECT_EQ(query(), 0);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(r.morb().goes.transmitter_state, c.state);
    // Answer after 20 ms; the line feed left behind is read in the drain (1 s,
    // then a 3 s line time-out), and 1 s later the line is quiet.
    EXPECT_EQ(elapsed_ms(), 20 + 1000 + 3000 + 1000);
  }
  EXPECT_EQ(r.written(), "\r\r");
}

TEST_F(SynergeticsLineTest, ModeLineAndDrainGoToTheTrace) {
  EXPECT_EQ(query(), 0);
  EXPECT_EQ(r.trace(), " return 4 |[R]>" + std::string(26, ' ') + "|\r\n" +
                           " return-999 |" + std::string(30, ' ') + "|\r\n");
}

TEST_F(SynergeticsLineTest, PowerOnOrAnyOtherModeLetterFailsWithoutADrain) {
  for (char letter : {'P', 'x'}) {
    r.peer->mode = letter;
    r.morb().goes.transmitter_state = 5;
    start_us = r.now_us();
    EXPECT_EQ(query(), -1);
    EXPECT_EQ(mode, letter);
    EXPECT_EQ(r.morb().goes.transmitter_state, 5);
    EXPECT_EQ(elapsed_ms(), 20);
  }
}

TEST_F(SynergeticsLineTest, PressEscapeIsAnsweredWithEscThenCarriageReturnAgain) {
  struct Case {
    int asks;
    std::string sent;
  } cases[] = {{1, "\r\x1b\r"}, {2, "\r\x1b\r\x1b\r"}};
  for (const auto& c : cases) {
    r.peer->port->written.clear();
    r.peer->press_escape = c.asks;
    EXPECT_EQ(query(), 0);
    EXPECT_EQ(mode, 'R');
    EXPECT_EQ(r.written(), c.sent);
  }
}

TEST_F(SynergeticsLineTest, PressEscapeEveryTimeRunsOutAfterTenTries) {
  // ESC is answered with nothing (3 s time-out), so the asks never end.
  r.peer->press_escape = 1000;
  EXPECT_EQ(query(), -1);
  EXPECT_EQ(mode, ' ');
  EXPECT_EQ(r.written(), "\r\x1b\r\x1b\r\x1b\r\x1b\r\x1b");
}

TEST_F(SynergeticsLineTest, ModeLinesOfTheWrongLengthAreNotTaken) {
  for (std::string line : {"[R]>>", "[R]", "", "R"}) {
    r.peer->port->written.clear();
    r.peer->mode_line = [line](char) { return line; };
    start_us = r.now_us();
    EXPECT_EQ(query(), -1) << line;
    EXPECT_EQ(mode, ' ');
    EXPECT_EQ(r.written(), std::string(10, '\r'));
    EXPECT_EQ(elapsed_ms(), 10 * 20) << "each answer ends at its carriage return";
  }
}

TEST_F(SynergeticsLineTest, FourCharactersWithoutACarriageReturnAreNotAModeLine) {
  r.peer->line_end = "";  // "[R]>" and silence: the line ends by time-out, result -4
  EXPECT_EQ(query(), -1);
  EXPECT_EQ(elapsed_ms(), 10 * (20 + 3000));
}

TEST_F(SynergeticsLineTest, SilentTransmitterFailsAfterTenTimeOuts) {
  r.peer->silent = true;
  EXPECT_EQ(query(), -1);
  EXPECT_EQ(mode, ' ');
  EXPECT_EQ(r.written(), std::string(10, '\r'));
  EXPECT_EQ(elapsed_ms(), 10 * 3000);
  // A device that is there: no reason to give, only the wait, said once.
  const std::string screen = r.screen();
  EXPECT_EQ(screen.substr(0, screen.find_last_not_of('\n') + 1), "\n Waiting for an answer on port 0 (Hit ESC to abort)")
      << screen;
}

// The character wait of each try looks at the keyboard when it runs out: an ESC
// ends the query there, with no further tries.
TEST_F(SynergeticsLineTest, EscDuringASilentModeQueryEndsItAtTheEndOfItsTry) {
  r.peer->silent = true;
  r.rig.keyboard.press(keys::kEsc, false, start_us + 4000000);
  EXPECT_EQ(query(), kLineEscape);
  EXPECT_EQ(mode, ' ');
  EXPECT_EQ(r.written(), "\r\r");
  EXPECT_EQ(elapsed_ms(), 2 * 3000);
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
}

TEST_F(SynergeticsLineTest, APortThatCanNotBeOpenedSaysWhyAfterItsTries) {
  SynergeticsRig rig;
  rig.peer->port->open_error = "ttyS0 is held by another program";
  goes_open_port(rig.link());
  const int64_t t0 = rig.now_us();
  const ModeAnswer answer = synergetics_mode(rig.link());
  EXPECT_EQ(value_of(answer.status), -1);
  EXPECT_NE(rig.screen().find(" ttyS0 is held by another program"), std::string::npos) << rig.screen();
  EXPECT_EQ((rig.now_us() - t0) / 1000, 10 * 3000) << "a device that may be let go is tried ten times";
}

TEST_F(SynergeticsLineTest, APortThatCanNotHealFailsAtOnce) {
  SynergeticsRig rig;
  rig.peer->port->open_error = "Serial device /dev/ttyUSB7 does not exist";
  rig.peer->port->open_error_lasts = true;
  goes_open_port(rig.link());
  const int64_t t0 = rig.now_us();
  const ModeAnswer answer = synergetics_mode(rig.link());
  EXPECT_EQ(value_of(answer.status), -1);
  EXPECT_EQ(rig.now_us(), t0);
  EXPECT_EQ(rig.written(), "");
  EXPECT_NE(rig.screen().find(" Serial device /dev/ttyUSB7 does not exist"), std::string::npos) << rig.screen();
}

TEST_F(SynergeticsLineTest, ALineThatNeverEndsFillsTheReplyAndIsNotAModeLine) {
  r.peer->silent = true;
  r.peer->port->send_after(0, std::string(20000, 'z'), 1000);  // 1 ms a character
  EXPECT_EQ(query(), -1);
  EXPECT_EQ(r.written().size(), 10u);
  EXPECT_LT(elapsed_ms(), 10 * 600);
}

TEST_F(SynergeticsLineTest, AbortAtTheWindowGuardSendsNothing) {
  GoesConfig& g = r.morb().goes;
  r.set_time_of_day(14, 59, 50);
  g.bathy().time = 150000;
  g.bathy().interval = 30000;
  r.rig.keyboard.type("Y\r");
  EXPECT_EQ(query(), -1);
  EXPECT_EQ(mode, ' ') << "no mode is read before the guard lets go";
  EXPECT_EQ(r.written(), "");
}

TEST_F(SynergeticsLineTest, ReadinessCheckIsTheModeQueryWithThePortClosedAfter) {
  Transmitter& tx = transmitter_for(kModelSynergetics);
  struct Case {
    char mode;
    bool silent;
    int16_t status;
    char seen;
    bool ready;
  } cases[] = {{'R', false, 0, 'R', true}, {'S', false, 0, 'S', false}, {'P', false, -1, 'P', false},
               {'R', true, -1, ' ', false}};
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.peer->mode = c.mode;
    rig.peer->silent = c.silent;
    const ReadyCheck check = tx.check_ready(rig.link());
    EXPECT_FALSE(check.aborted);
    EXPECT_EQ(value_of(check.status), c.status) << c.mode;
    EXPECT_EQ(check.mode, c.seen) << c.mode;
    EXPECT_EQ(tx.mode_ready(check.mode), c.ready) << c.mode;
    EXPECT_FALSE(rig.morb().com.com_is_open(0));
  }
}

struct DrainCase {
  const char* legend;
  std::string bytes;  // far end, from the start of the drain
  int64_t gap_us;     // between those bytes
  int64_t elapsed_ms;
};

TEST_F(SynergeticsLineTest, DrainEndsWhenTheLineIsQuietOrAfterThirtySteps) {
  const DrainCase cases[] = {
      {"nothing arrives: 30 one-second steps", "", 0, 30000},
      {"a line that stopped: read, then quiet", "MORE\r", 0, 1000 + 1000},
      {"a stray line feed: read until its time-out", "\n", 0, 1000 + 3000 + 1000},
      {"two lines: the second read at the next quiet step", "ONE\rTWO\r", 0, 4 * 1000},
      {"a transmitter that keeps talking", std::string(100, 'k'), 400000, 30000},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    goes_open_port(rig.link());
    const int64_t t0 = rig.now_us();
    if (!c.bytes.empty()) rig.peer->port->send_after(0, c.bytes, c.gap_us);
    int16_t status = 7;
    status = value_of(synergetics_drain(rig.link()));
    EXPECT_EQ(status, 0) << c.legend;
    EXPECT_EQ((rig.now_us() - t0) / 1000, c.elapsed_ms) << c.legend;
  }
}

// A line silent from the start of the drain: the wait is said at 5 s; an ESC is
// taken there and at every step after it.
TEST_F(SynergeticsLineTest, SilentDrainIsShownAndEscEndsItFromTheFifthStepOn) {
  const struct {
    const char* legend;
    int64_t esc_at_ms;  // 0: no ESC
    int16_t status;
    int64_t elapsed_ms;
    bool said;
  } cases[] = {
      {"no ESC: 30 steps", 0, 0, 30000, true},
      {"ESC at 2 s: seen at the fifth step, unsaid", 2000, kLineEscape, 5000, false},
      {"ESC at 7.5 s: the next step", 7500, kLineEscape, 8000, true},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    goes_open_port(rig.link());
    const int64_t t0 = rig.now_us();
    if (c.esc_at_ms > 0) rig.rig.keyboard.press(keys::kEsc, false, t0 + c.esc_at_ms * 1000);
    int16_t status = 7;
    status = value_of(synergetics_drain(rig.link()));
    EXPECT_EQ(status, c.status) << c.legend;
    EXPECT_EQ((rig.now_us() - t0) / 1000, c.elapsed_ms) << c.legend;
    EXPECT_EQ(rig.screen().find("Waiting for an answer on port 0 (Hit ESC to abort)") != std::string::npos, c.said)
        << c.legend << rig.screen();
    EXPECT_EQ(rig.rig.keyboard.left(), 0u) << c.legend;
  }
}

TEST_F(SynergeticsLineTest, EscWhileTheDrainReadsALineEndsIt) {
  r.peer->port->send_after(0, "NO END");  // no carriage return: the read waits
  r.rig.keyboard.press(keys::kEsc, false, start_us + 2000000);
  int16_t status = 7;
  status = value_of(synergetics_drain(r.link()));
  EXPECT_EQ(status, kLineEscape);
  EXPECT_EQ(elapsed_ms(), 1000 + 3000) << "seen when the character wait runs out";
}

TEST_F(SynergeticsLineTest, EscDuringTheModeQueryDrainIsItsStatus) {
  r.peer->line_end = "\r\n";
  r.rig.keyboard.press(keys::kEsc, false, start_us + 2000000);
  EXPECT_EQ(query(), kLineEscape);
  EXPECT_EQ(mode, 'R');
}

TEST_F(SynergeticsLineTest, CommandGoesOutWithoutTrailingBlanksAndStopsAtTheFirstLine) {
  r.peer->answers["IB 1234ABCD"] = {"FIRST", "SECOND"};
  int16_t status = 7;
  status = value_of(synergetics_command(r.link(), "IB 1234ABCD  "));
  EXPECT_EQ(status, 5);
  EXPECT_EQ(r.written(), "IB 1234ABCD\r");
  EXPECT_EQ(r.trace(), " send string |IB 1234ABCD|\r\n return 5 |FIRST" + std::string(25, ' ') + "|\r\n");
}

TEST_F(SynergeticsLineTest, CommandReadsAtMostFiveLinesForAnAnswer) {
  struct Case {
    const char* legend;
    bool silent;
    std::string reply;
    int16_t status;
    int64_t elapsed_ms;
  } cases[] = {
      {"silent: five time-outs", true, "", kLineTimeout, 5 * 3000},
      {"lines that end early: the last result", true, "AB\x9c" "CDE\x9c", kLineTimeout, 20 + 3 * 3000},
      {"an answer after two empty reads", true, "", 2, 6020},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    goes_open_port(rig.link());
    rig.peer->silent = c.silent;
    if (!c.reply.empty()) rig.peer->port->send_after(20000, c.reply);
    if (c.status == 2) rig.peer->port->send_after(6020000, "OK\r");
    const int64_t t0 = rig.now_us();
    int16_t status = 7;
    status = value_of(synergetics_command(rig.link(), "X"));
    EXPECT_EQ(status, c.status) << c.legend;
    EXPECT_EQ((rig.now_us() - t0) / 1000, c.elapsed_ms) << c.legend;
  }
}

TEST_F(SynergeticsLineTest, EscEndsTheCommandWithoutFurtherReads) {
  r.peer->silent = true;
  r.rig.keyboard.press(keys::kEsc, false, start_us + 1000000);
  int16_t status = 7;
  status = value_of(synergetics_command(r.link(), "SETUP"));
  EXPECT_EQ(status, kLineEscape);
  EXPECT_EQ(elapsed_ms(), 3000) << "seen at the first character time-out, not after five";
}

TEST_F(SynergeticsLineTest, MaskedCommandKeepsTheWordOffTheTrace) {
  r.peer->answers["KLOV*"] = {"ECHO KLOV* OK"};
  int16_t status = 7;
  status = value_of(synergetics_command(r.link(), "KLOV*", CommandTrace::kMasked));
  EXPECT_EQ(status, 13);
  EXPECT_EQ(r.written(), "KLOV*\r") << "the transmitter gets the word itself";
  EXPECT_EQ(r.trace(), " send string |*****|\r\n return13 |ECHO ***** OK" + std::string(17, ' ') + "|\r\n");
}

TEST_F(SynergeticsLineTest, ControlBytesOfACommandShowAsCaretLetters) {
  synergetics_command(r.link(), "\x18\x18");
  EXPECT_EQ(r.written(), "\x18\x18\r");
  EXPECT_EQ(r.trace().substr(0, 21), " send string |^X^X|\r\n");
}

TEST_F(SynergeticsLineTest, EnterSetupSendsTheWordOfTheSettings) {
  SynergeticsRig rig("OPEN42");
  rig.peer->access_word = "OPEN42";
  goes_open_port(rig.link());
  EXPECT_TRUE(synergetics_enter_setup(rig.link()));
  EXPECT_EQ(rig.peer->texts(), (std::vector<std::string>{"SETUP", "OPEN42"}));
  EXPECT_EQ(rig.peer->mode, 'S');
  EXPECT_EQ(rig.trace().find("OPEN42"), std::string::npos);
}

}  // namespace
}  // namespace morb::test
