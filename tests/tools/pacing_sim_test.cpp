// The simulators' --pace in real time: an answer of N bytes takes at least the
// time of its N bytes on the line (and, unpaced, much less).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/sim_process.hpp"

namespace morb::test {
namespace {

using Clock = std::chrono::steady_clock;

template <class Duration>
double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

class Terminal {
 public:
  explicit Terminal(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~Terminal() { close(fd_); }
  bool ok() const { return fd_ >= 0; }
  void write_all(const std::string& s) { ASSERT_EQ(::write(fd_, s.data(), s.size()), ssize_t(s.size())); }
  // Every byte that comes within d, with the (host clock) time it was read.
  std::vector<std::pair<std::chrono::system_clock::time_point, char>> record(Clock::duration d) {
    std::vector<std::pair<std::chrono::system_clock::time_point, char>> bytes;
    const auto stop = Clock::now() + d;
    while (Clock::now() < stop) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      const auto at = std::chrono::system_clock::now();
      for (ssize_t i = 0; i < n; ++i) bytes.emplace_back(at, buf[i]);
    }
    return bytes;
  }
  // Reads until text holds `until` `count` times or 5 s pass; the time of the first and the last byte.
  std::string read_until(const std::string& until, int count, Clock::time_point& first, Clock::time_point& last) {
    std::string text;
    const auto give_up = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < give_up && occurrences(text, until) < count) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) continue;
      last = Clock::now();
      if (text.empty()) first = last;
      text.append(buf, size_t(n));
    }
    return text;
  }

 private:
  static int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  int fd_;
};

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
    Terminal term(sim.tty());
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
    Terminal term(sim.tty());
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

// A program closes the port and opens it again at once, then sends its command:
// when the simulator reads the close and the reopen together, the command
// belongs to the new opening and is answered there.
TEST(SimulatorLine, ACommandRightAfterAReopenIsAnsweredOnTheNewOpening) {
  SimProcess sim("goes-sim", {"--model", "synergetics"});
  Clock::time_point first, last;
  auto first_opening = std::make_unique<Terminal>(sim.tty());
  first_opening->write_all("\r");
  ASSERT_EQ(first_opening->read_until("[R]>\r\n", 1, first, last), "[R]>\r\n");
  // Held still, the simulator finds the close, the open and the command waiting together.
  ASSERT_EQ(kill(sim.pid(), SIGSTOP), 0);
  first_opening.reset();
  Terminal reopened(sim.tty());
  reopened.write_all("\r");
  ASSERT_EQ(kill(sim.pid(), SIGCONT), 0);
  EXPECT_EQ(reopened.read_until("[R]>\r\n", 1, first, last), "[R]>\r\n");
}

}  // namespace
}  // namespace morb::test
