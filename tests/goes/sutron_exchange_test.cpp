#include "goes/sutron_exchange.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "goes/goes_test_rig.hpp"

namespace morb::test {
namespace {

struct ExchangeRig {
  // Runs one exchange with reply capacity cap (guard bytes around it) and returns
  // the status; the reply lands in reply_text.
  int16_t run(std::string_view command, int cap = 80) {
    buffer.fill('#');
    const int16_t status = sutron_exchange(r.link(), command, std::span<char>(buffer.data() + 1, size_t(cap)));
    reply_text.assign(buffer.data() + 1, size_t(cap));
    EXPECT_EQ(buffer[0], '#') << "written before the reply buffer";
    EXPECT_EQ(buffer[size_t(cap) + 1], '#') << "written past the reply buffer";
    EXPECT_FALSE(r.morb().com.com_is_open(0)) << "the port stays open";
    return status;
  }
  int64_t elapsed_ms() { return (r.rig.clock.monotonic_us() - start_us) / 1000; }

  GoesRig r;
  std::array<char, 700> buffer{};
  std::string reply_text;
  int64_t start_us = r.rig.clock.monotonic_us();
};

struct SutronExchangeTest : ::testing::Test, ExchangeRig {};

TEST_F(SutronExchangeTest, SendsTheCommandWithoutTrailingBlanksAndOneCarriageReturn) {
  const std::string padded = "C1" + std::string(78, ' ');
  for (std::string_view command : {std::string_view("E0"), std::string_view(padded)}) {
    r.peer->port->written.clear();
    run(command);
    std::string expected = std::string(trim_right(command)) + "\r";
    EXPECT_EQ(r.peer->port->written_text(), expected);
  }
}

TEST_F(SutronExchangeTest, CountsTheAnswerBeforeThePromptAndTakesTheErrorCodeAfterIt) {
  r.peer->answers["E0"] = "AB";
  r.peer->error_char = '3';
  EXPECT_EQ(run("E0"), 4);
  EXPECT_EQ(reply_text.substr(0, 13), "AB\r\n" + kPrompt + "3");
  EXPECT_EQ(reply_text.substr(13), std::string(80 - 13, ' '));
  EXPECT_EQ(r.morb().goes.last_error_code, 3);

  // The low three bits only; nothing after the prompt reads as the blank fill (0).
  r.peer->error_char = 'O';  // 0x4F
  run("E0");
  EXPECT_EQ(r.morb().goes.last_error_code, 7);
  r.peer->error_char = 0;
  EXPECT_EQ(run("E0"), 4);
  EXPECT_EQ(r.morb().goes.last_error_code, 0);
}

TEST_F(SutronExchangeTest, WritesBothTraceLines) {
  r.peer->answers["G"] = "14:05:07";
  EXPECT_EQ(run("G    "), 10);
  EXPECT_EQ(r.trace(), " send string |G|\r\n return10 |14:05:07\r\n|\r\n");
  r.rig.printer.output.clear();
  r.peer->answers["G"] = "1";
  run("G");
  EXPECT_EQ(r.trace(), " send string |G|\r\n return 3 |1\r\n|\r\n");
  r.rig.printer.output.clear();
  r.peer->answers["?"] = std::string(98, 'a');
  EXPECT_EQ(run("?", 200), 100);
  EXPECT_EQ(r.trace(), " send string |?|\r\n return** |" + std::string(98, 'a') + "\r\n|\r\n");
}

TEST_F(SutronExchangeTest, LooksForTheFirstPromptEvery500MsAndAnswersAtTheNextPoll) {
  r.peer->prompt_delay_us = 1200000;  // found at the third poll, 1.5 s after the open
  EXPECT_EQ(run("E0"), 4);  // "OK" CR LF
  ASSERT_EQ(r.peer->port->written.size(), 3u);
  EXPECT_EQ(r.peer->port->written[0].at_us - start_us, 1500000);
  EXPECT_EQ(elapsed_ms(), 2000);  // the answer is found one poll later
}

TEST_F(SutronExchangeTest, FindsAPromptSplitOverTwoPollsOnceItsLastByteIsIn) {
  r.peer->prompt_delay_us = 400000;
  r.peer->split_gap_us = 500000;  // "\r\nCm" before the first poll, the rest before the second
  EXPECT_EQ(run("E0"), 4);
  EXPECT_EQ(r.peer->port->written[0].at_us - start_us, 1000000);
}

TEST_F(SutronExchangeTest, SilentTransmitterRestartsFiveTimesThenGivesUp) {
  r.peer->silent = true;
  EXPECT_EQ(run("E0"), -1);
  EXPECT_EQ(elapsed_ms(), 30000);
  EXPECT_TRUE(r.peer->port->written.empty());
  EXPECT_EQ(r.peer->port->opens, 6);
  const std::string restart = " Restarted port 0 (Hit ESC to abort)";
  std::string expected;
  for (int i = 0; i < 5; ++i) expected += restart + "\n";
  expected += " Sutron GOES failed to respond with valid prompt.";
  EXPECT_NE(r.screen().find(expected), std::string::npos) << r.screen();
}

TEST_F(SutronExchangeTest, RestartLineNamesPortOne) {
  r.morb().goes.port = 1;
  r.morb().com.plug(0x2F8, r.peer);
  r.peer->silent = true;
  run("E0");  // port 0 is never opened: the guard check still holds
  EXPECT_NE(r.screen().find(" Restarted port 1 (Hit ESC to abort)"), std::string::npos);
}

TEST_F(SutronExchangeTest, EscIsActedOnAtTheNextFiveSecondMarkWithoutARestart) {
  r.peer->silent = true;
  r.rig.keyboard.press(keys::kEsc, false, start_us + 2000000);
  EXPECT_EQ(run("E0"), -1);
  EXPECT_EQ(elapsed_ms(), 5000);
  EXPECT_EQ(r.screen().find("Restarted"), std::string::npos);
  EXPECT_NE(r.screen().find(" Sutron GOES failed to respond with valid prompt."), std::string::npos);
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
}

TEST_F(SutronExchangeTest, OtherKeysAreDiscardedAndTheWaitGoesOn) {
  r.peer->prompt_delay_us = 6000000;  // after the first restart
  r.rig.keyboard.type("x");
  EXPECT_EQ(run("E0"), 4);
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
  EXPECT_EQ(r.peer->dtr_rises, 2);
}

// Silent after the command (sent at 500 ms): the wait is said every 10 polls and
// ends after 60; an ESC before the first notice is seen at it, one after it at
// the next poll. Nothing more is sent and the port is not restarted.
TEST_F(SutronExchangeTest, TransmitterSilentAfterTheCommandIsShownAndEscEndsTheWait) {
  const std::string waiting = " Waiting for an answer on port 0 (Hit ESC to abort)\n";
  struct Case {
    const char* legend;
    int64_t esc_at_ms;  // 0: no ESC
    int64_t elapsed_ms;
    int waiting_lines;
  } cases[] = {
      {"no ESC: 60 polls", 0, 500 + 60 * 500, 5},
      {"ESC before the first notice: at it, unsaid", 2000, 500 + 5000, 0},
      {"ESC after the first notice: the next poll", 7200, 7500, 1},
      {"ESC just before the last poll", 30300, 30500, 5},
  };
  for (const auto& c : cases) {
    ExchangeRig t;
    t.r.peer->answer_for = [](const std::string&, std::string&) { return false; };
    if (c.esc_at_ms > 0) t.r.rig.keyboard.press(keys::kEsc, false, t.start_us + c.esc_at_ms * 1000);
    EXPECT_EQ(t.run("E0"), -1) << c.legend;
    EXPECT_EQ(t.elapsed_ms(), c.elapsed_ms) << c.legend;
    EXPECT_EQ(t.r.peer->port->written_text(), "E0\r") << c.legend;
    EXPECT_EQ(t.r.peer->port->opens, 1) << c.legend;
    EXPECT_EQ(t.r.rig.keyboard.left(), 0u) << c.legend;
    std::string expected;
    for (int i = 0; i < c.waiting_lines; ++i) expected += waiting;
    EXPECT_NE(t.r.screen().find("\n" + expected + " Sutron GOES failed to respond with valid prompt."),
              std::string::npos)
        << c.legend << t.r.screen();
  }
}

TEST_F(SutronExchangeTest, PromptBackWithNothingBeforeItIsAnEmptyAnswer) {
  r.peer->answer_for = [&](const std::string&, std::string&) {
    r.peer->send_prompt(20000);
    return false;
  };
  EXPECT_EQ(run("C1"), 0);
  EXPECT_EQ(elapsed_ms(), 1000);
}

TEST_F(SutronExchangeTest, EndlessDataNeverOverrunsTheReplyAndEndsInFailure) {
  // Garbage instead of a prompt, then garbage without a returning prompt.
  r.peer->silent = true;
  r.peer->port->send_after(0, std::string(5000, 'z'), 2000);
  EXPECT_EQ(run("E0", 16), -1);
  EXPECT_EQ(reply_text, std::string(16, ' '));  // discarded with the restart

  r.peer->silent = false;
  r.peer->answer_for = [&](const std::string&, std::string&) {
    r.peer->port->send_after(0, std::string(40000, 'y'), 1000);
    return false;
  };
  EXPECT_EQ(run("E0", 16), -1);
  EXPECT_EQ(reply_text, std::string(16, 'y'));
}

TEST_F(SutronExchangeTest, PromptAtTheVeryEndOfTheBufferCompletesWithoutAnErrorCode) {
  r.peer->answers["E0"] = "ABCDEF";  // answer and CR LF fill 8, the prompt 9..16
  r.peer->error_char = '5';
  r.peer->answer_for = [&](const std::string&, std::string&) {
    r.peer->error_char = '6';  // after the returning prompt, beyond the buffer
    return true;
  };
  EXPECT_EQ(run("E0", 16), 8);
  EXPECT_EQ(reply_text, "ABCDEF\r\n" + kPrompt);
  EXPECT_EQ(r.morb().goes.last_error_code, 5) << "kept from the first prompt";
  r.peer->answer_for = nullptr;
  // With no prompt inside the buffer but one cut at its end: no completion.
  r.peer->answers["E0"] = "ABCDEFGHIJ";
  EXPECT_EQ(run("E0", 16), -1);
}

TEST_F(SutronExchangeTest, CommandMayShareTheReplyBuffer) {
  LineBuffer lb;
  lb.blank();
  lb.put(1, "S2");
  const int16_t status = sutron_exchange(r.link(), lb.view(), lb.chars);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(r.peer->commands, std::vector<std::string>{"S2"});
}

TEST_F(SutronExchangeTest, PromptPositionIsTheFirstWholeOccurrence) {
  struct Case {
    std::string text;
    int position;
  } cases[] = {
      {"", 0},
      {kPrompt, 1},
      {"ab" + kPrompt + "x" + kPrompt, 3},
      {"ab" + kPrompt.substr(0, 7), 0},
      {kPrompt.substr(0, 7) + " ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sutron_prompt_position(c.text), c.position) << c.text;
}

}  // namespace
}  // namespace morb::test

namespace morb::test {
namespace {

TEST(SutronExchangeDevice, ADeviceThatCannotBeHadIsNamedWithTheFailure) {
  Settings s;
  s.ports[0x3F8] = "/nonexistent/ttyGOES";
  Rig rig(s);
  MessageText reply;
  const int16_t status = sutron_exchange(rig.link, "E0", reply.text.chars);
  EXPECT_EQ(status, -1);
  const std::string screen = rig.screen.dump();
  const std::string error = rig.morb.com.com_error(0);
  ASSERT_FALSE(error.empty());
  EXPECT_NE(error.find("/nonexistent/ttyGOES"), std::string::npos);
  EXPECT_NE(screen.find(" " + error + "\n Sutron GOES failed to respond with valid prompt."),
            std::string::npos)
      << screen;
}

// A device that is not there, is no serial port or is a directory does not come
// right by restarting the port: the exchange fails at once and says why.
TEST(SutronExchangeDevice, ADeviceThatCanNotHealFailsAtOnceWithoutRestarts) {
  TempDir dir;
  dir.write("plain", "x");
  std::filesystem::create_directories(dir.file("folder"));
  struct Case {
    const char* legend;
    std::string path;
    std::string error;
  } cases[] = {
      {"missing", dir.file("nothing"), "Serial device " + dir.file("nothing") + " does not exist"},
      {"no_tty", dir.file("plain"), "Serial device " + dir.file("plain") + " is not a serial port (tty)"},
      {"directory", dir.file("folder"), "Serial device " + dir.file("folder") + " can not be opened: Is a directory"},
  };
  for (const auto& c : cases) {
    Settings s;
    s.ports[0x3F8] = c.path;
    Rig rig(s);
    const int64_t t0 = rig.clock.monotonic_us();
    LineBuffer reply;
    const int16_t status = sutron_exchange(rig.link, "E0", reply.chars);
    EXPECT_EQ(status, -1) << c.legend;
    EXPECT_EQ(rig.clock.monotonic_us(), t0) << c.legend;
    const std::string screen = rig.screen.dump();
    EXPECT_EQ(screen.find("Restarted port"), std::string::npos) << c.legend << screen;
    EXPECT_NE(screen.find(" " + c.error + "\n Sutron GOES failed to respond with valid prompt."), std::string::npos)
        << c.legend << screen;
  }
}

TEST(SutronExchangeDevice, ADeviceHeldByAnotherProgramIsStillRestarted) {
  GoesRig r;
  r.peer->port->open_error = "Serial device /dev/ttyS0 is in use by another program";
  const int64_t t0 = r.rig.clock.monotonic_us();
  LineBuffer reply;
  const int16_t status = sutron_exchange(r.link(), "E0", reply.chars);
  EXPECT_EQ(status, -1);
  EXPECT_GE(r.rig.clock.monotonic_us() - t0, int64_t(30) * 1000000);
  const std::string screen = r.screen();
  size_t restarts = 0;
  for (size_t at = screen.find(" Restarted port 0 (Hit ESC to abort)"); at != std::string::npos;
       at = screen.find(" Restarted port 0 (Hit ESC to abort)", at + 1))
    ++restarts;
  EXPECT_EQ(restarts, 5u) << screen;
}

}  // namespace
}  // namespace morb::test
