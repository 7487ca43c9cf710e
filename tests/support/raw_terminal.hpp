#pragma once
// The far end of a simulator's pseudo-terminal as a test holds it: raw, read with
// a time limit, in real time.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace morb::test {

class RawTerminal {
 public:
  using SteadyClock = std::chrono::steady_clock;
  explicit RawTerminal(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~RawTerminal() { close(fd_); }
  bool ok() const { return fd_ >= 0; }
  void write_all(const std::string& s) { ASSERT_EQ(::write(fd_, s.data(), s.size()), ssize_t(s.size())); }
  // Every byte that comes within d, with the (host clock) time it was read.
  std::vector<std::pair<std::chrono::system_clock::time_point, char>> record(SteadyClock::duration d) {
    std::vector<std::pair<std::chrono::system_clock::time_point, char>> bytes;
    const auto stop = SteadyClock::now() + d;
    while (SteadyClock::now() < stop) {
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
  std::string read_until(const std::string& until, int count, SteadyClock::time_point& first, SteadyClock::time_point& last) {
    std::string text;
    const auto give_up = SteadyClock::now() + std::chrono::seconds(5);
    while (SteadyClock::now() < give_up && occurrences(text, until) < count) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) continue;
      last = SteadyClock::now();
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


}  // namespace morb::test
