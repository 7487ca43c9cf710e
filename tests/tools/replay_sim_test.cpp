// gps-sim --replay in real time on its own pseudo-terminal: a log with logger
// timestamps comes out at their spacing, one without them a burst a second.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim_process.hpp"

namespace morb::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Arrival {
  double at_s;  // after the terminal was opened
  std::string line;
};

// Opens the terminal and collects whole lines for d.
std::vector<Arrival> lines_for(const std::string& tty, Clock::duration d) {
  const int fd = open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << tty;
  if (fd < 0) return {};
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  const auto opened = Clock::now();
  std::vector<Arrival> lines;
  std::string part;
  while (Clock::now() < opened + d) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    const double at = std::chrono::duration<double>(Clock::now() - opened).count();
    for (ssize_t i = 0; i < n; ++i) {
      part += buf[i];
      if (buf[i] != '\n') continue;
      lines.push_back({at, part.substr(0, part.size() - 2)});
      part.clear();
    }
  }
  close(fd);
  return lines;
}

TEST(ReplaySimulator, SendsTheLogAtItsOwnPace) {
  const struct {
    const char* what;
    std::string log;
    std::vector<double> at_s;
    const char* last;
  } cases[] = {
      {"timestamped", "# logger\n12:00:00.000 $GPZDA,120000,01,01,2020,00,00\n12:00:00.300 $GPRMC,a\n12:00:01.000 $GPGGA,b\n",
       {0, 0.3, 1.0},
       "$GPGGA,b"},
      {"receiver seconds", "$GPRMC,120000.00,A\n$GPGGA,120000.00,x\n$GPRMC,120001.00,A\n", {0, 0, 1.0}, "$GPRMC,120001.00,A"},
  };
  const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                    ("morb-replay-" + std::to_string(getpid()) + ".log");
  for (const auto& c : cases) {
    std::ofstream(log) << c.log;
    SimProcess sim("gps-sim", {"--replay", log.string()});
    const std::vector<Arrival> lines = lines_for(sim.tty(), std::chrono::milliseconds(1600));
    ASSERT_EQ(lines.size(), c.at_s.size()) << c.what;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Timed from the opening: the simulator sees it a moment later.
      EXPECT_GE(lines[i].at_s, c.at_s[i] - 0.02) << c.what << ": " << lines[i].line;
      EXPECT_LT(lines[i].at_s, c.at_s[i] + 0.25) << c.what << ": " << lines[i].line;
    }
    EXPECT_EQ(lines.back().line, c.last) << c.what;
  }
  std::filesystem::remove(log);
}

}  // namespace
}  // namespace morb::test
