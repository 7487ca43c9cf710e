// The simulators' --pace in real time: an answer of N bytes takes at least the
// time of its N bytes on the line (and, unpaced, much less).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fakes.hpp"
#include "support/raw_terminal.hpp"
#include "support/sanitizer.hpp"
#include "support/sim_process.hpp"

namespace morb::test {
namespace {

using Clock = std::chrono::steady_clock;

template <class Duration>
double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

constexpr const char* kSutronPrompt = "Cmd: \x11";

TEST(PacedSimulator, SutronStatusAnswerTakesItsLineTime) {
  const struct {
    std::vector<std::string> pace;
    int rate, bits;  // 0: unpaced
  } cases[] = {{{"--pace", "1200"}, 1200, 10}, {{"--pace", "1200:8E2"}, 1200, 12}, {{}, 0, 0}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--model", "sutron"};
    args.insert(args.end(), c.pace.begin(), c.pace.end());
    SimProcess sim("goes-sim", args);
    RawTerminal term(sim.tty());
    ASSERT_TRUE(term.ok());
    Clock::time_point first, last;
    const std::string prompt = std::string(kSutronPrompt) + "0";  // the error character follows
    ASSERT_NE(term.read_until(prompt, 1, first, last).find(prompt), std::string::npos);
    const auto sent = Clock::now();
    term.write_all("?\r");
    const std::string answer = term.read_until(prompt, 1, first, last);
    ASSERT_NE(answer.find(prompt), std::string::npos) << answer;
    const double line_s = c.rate ? double((2 + answer.size()) * size_t(c.bits)) / c.rate : 0;
    const double took = seconds(last - sent);
    if (c.rate) {
      EXPECT_GE(took, line_s) << answer.size() << " bytes";
      EXPECT_LT(took, line_s + 1.0) << answer.size() << " bytes";
    } else {
      EXPECT_LT(took, double((2 + answer.size()) * 10) / 1200 / 4) << "unpaced answers at once";
    }
  }
}

TEST(PacedSimulator, NmeaBurstTakesItsLineTime) {
  for (const char* rate : {"4800", "9600"}) {
    SimProcess sim("gps-sim", {"--kind", "2", "--pace", rate});
    RawTerminal term(sim.tty());
    ASSERT_TRUE(term.ok());
    // Every byte of 2.5 s with the time it came; then the first whole burst in them.
    const auto bytes = term.record(std::chrono::milliseconds(2500));
    std::string text;
    for (const auto& b : bytes) text += b.second;
    const size_t start = text.find("\n$GPRMC") + 1;
    const size_t zda = text.find("$GPZDA", start);
    const size_t end = text.find("\r\n", zda);
    ASSERT_TRUE(start > 0 && zda != std::string::npos && end != std::string::npos) << text;
    const size_t n = end + 2 - start;
    // The burst is queued 20 ms into the receiver's second (its clock is the host's):
    // its last byte is in no sooner than the line time of all of them after that.
    const auto last = std::chrono::system_clock::to_time_t(bytes[end + 1].first);
    const auto tick = std::chrono::system_clock::from_time_t(last) + std::chrono::milliseconds(20);
    EXPECT_GE(seconds(bytes[end + 1].first - tick), double(n * 10) / std::stoi(rate))
        << text.substr(start, n);
  }
}

// A --times log: direction, host microseconds, the byte.
struct TimedByte {
  std::string direction;
  int64_t us;
  char byte;
};
std::vector<TimedByte> read_times(const std::string& text) {
  std::vector<TimedByte> out;
  std::istringstream in(text);
  std::string direction, hex;
  long long us = 0;
  while (in >> direction >> us >> hex) out.push_back({direction, us, char(std::stoi(hex, nullptr, 16))});
  return out;
}

TEST(PacedSimulator, NmeaBurstStartsItsDelayAfterTheSecondAndEachByteIsLoggedWhenItIsIn) {
  if (kSanitizerBuild) GTEST_SKIP() << kNoTimingUnderSanitizer;
  const struct {
    const char* rate;
    const char* delay;  // nullptr: the default, 20 ms
    int64_t delay_us, char_us;
  } cases[] = {{"4800", "300", 300000, 2084}, {"19200", "50", 50000, 521}, {"4800", nullptr, 20000, 2084}};
  for (const auto& c : cases) {
    TempDir dir;
    std::vector<std::string> args = {"--kind", "2", "--pace", c.rate, "--times", dir.file("times")};
    if (c.delay) {
      args.push_back("--burst-delay");
      args.push_back(c.delay);
    }
    std::string received;
    {
      SimProcess sim("gps-sim", args);
      RawTerminal term(sim.tty());
      ASSERT_TRUE(term.ok());
      for (const auto& b : term.record(std::chrono::milliseconds(2300))) received += b.second;
    }
    const std::vector<TimedByte> times = read_times(dir.read("times"));
    std::string logged;
    for (const TimedByte& t : times) logged += t.byte;
    EXPECT_EQ(logged, received) << c.rate;  // every byte sent, in order, and nothing else
    int bursts = 0;
    for (size_t i = 0; i < times.size(); ++i) {
      ASSERT_EQ(times[i].direction, "out");
      if (i > 0 && times[i].us - times[i - 1].us < 100000) continue;
      // The first byte of a burst is in a byte time after the delay, within the
      // simulator's own wake-up (well under a millisecond).
      ++bursts;
      const int64_t into_second = times[i].us % 1000000;
      EXPECT_GE(into_second, c.delay_us + c.char_us - 1) << c.rate << " burst at " << times[i].us;
      EXPECT_LT(into_second, c.delay_us + c.char_us + 1000) << c.rate << " burst at " << times[i].us;
    }
    EXPECT_GE(bursts, 2) << c.rate;
  }
}

TEST(PacedSimulator, TransmitterLogsTheTimeEachByteOfACommandIsIn) {
  if (kSanitizerBuild) GTEST_SKIP() << kNoTimingUnderSanitizer;
  TempDir dir;
  std::string answer;
  {
    SimProcess sim("goes-sim", {"--model", "sutron", "--pace", "1200", "--times", dir.file("times")});
    RawTerminal term(sim.tty());
    ASSERT_TRUE(term.ok());
    Clock::time_point first, last;
    const std::string prompt = std::string(kSutronPrompt) + "0";
    ASSERT_NE(term.read_until(prompt, 1, first, last).find(prompt), std::string::npos);
    term.write_all("G12 34 56\r");
    answer = term.read_until(prompt, 1, first, last);
    ASSERT_NE(answer.find("12:34:56"), std::string::npos) << answer;
  }
  std::string in, out;
  std::vector<int64_t> in_us, answer_us;
  for (const TimedByte& t : read_times(dir.read("times"))) {
    if (t.direction == "in") {
      in += t.byte;
      in_us.push_back(t.us);
      continue;
    }
    ASSERT_EQ(t.direction, "out");
    out += t.byte;
    if (!in_us.empty()) answer_us.push_back(t.us);
  }
  EXPECT_EQ(in, "G12 34 56\r");
  ASSERT_EQ(in_us.size(), 10u);
  // One burst: each byte exactly a byte time (8 1/3 ms) after the one before.
  for (size_t i = 1; i < in_us.size(); ++i) EXPECT_NEAR(in_us[i] - in_us[i - 1], 8333, 1) << i;
  // The answer starts once the carriage return is in; its k-th byte is in no
  // sooner than k byte times after that.
  ASSERT_EQ(answer_us.size(), answer.size());
  EXPECT_EQ(out.substr(out.size() - answer.size()), answer);
  for (size_t k = 0; k < answer_us.size(); ++k)
    EXPECT_GE(answer_us[k] - in_us.back(), int64_t(k + 1) * 8333 - 1) << "answer byte " << k;
}

}  // namespace
}  // namespace morb::test
