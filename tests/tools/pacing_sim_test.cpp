// The simulators' --pace in real time: an answer of N bytes takes at least the
// time of its N bytes on the line (and, unpaced, much less).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/raw_terminal.hpp"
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

}  // namespace
}  // namespace morb::test
