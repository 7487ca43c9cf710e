/*
 * Plays a scripted gpsd to one TCP client from a background thread. The constructor opens the
 * listening socket and starts serve(), which accepts, greets, waits for the watch request, sends
 * the fixed replies and then works through the script. Its waits go through wait_readable, which
 * also watches the eventfd the destructor writes to, so the thread can be ended during them. The
 * test reads watch_ under mutex_ and sent_ as an atomic while the thread runs.
 */
#include "support/fake_gpsd.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include <fmt/format.h>

namespace morb::test {

namespace {

using Steady = std::chrono::steady_clock;

// How long the server waits for its client and for the watch request.
constexpr auto kClientBound = std::chrono::seconds(5);

// The system clock goes into the reports only; deadlines use the steady clock, so setting the
// system time does not shift them.
int64_t system_now_us() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a client that has gone
// into a false result instead of a SIGPIPE that would end the test process.
bool write_line(int fd, const std::string& line) {
  const std::string text = line + "\r\n";  // gpsd ends its lines so
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Waits for fd (or the stop word) until the deadline: 1 fd readable, 0 the
// deadline, -1 stopped.
int wait_readable(int fd, int stop_fd, Steady::time_point deadline) {
  for (;;) {
    // Worked out anew on each pass, so an interrupted poll does not lengthen the wait.
    // Milliseconds are rounded down: 1.5 ms left becomes a wait of 1.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    pollfd fds[2] = {{stop_fd, POLLIN, 0}, {fd, POLLIN, 0}};
    // A deadline already past must become 0, since a negative time-out would make poll wait for
    // ever.
    const int n = ::poll(fds, fd >= 0 ? 2 : 1, int(std::max<int64_t>(left, 0)));
    if (n < 0 && errno == EINTR) continue;
    // The stop word wins even when fd is readable too.
    if (n < 0 || (fds[0].revents & POLLIN)) return -1;
    if (n == 0) return 0;
    // A hang-up or error on fd also ends up here; the caller's recv tells it apart from data.
    return 1;
  }
}

}  // namespace

FakeGpsd::FakeGpsd(std::vector<Step> script) : script_(std::move(script)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname below overwrites addr with the port it gave.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (listen_fd_ < 0 || stop_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 1) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("the fake gpsd can not listen on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
  // Started last, when the socket already listens and port_ is set, so a client may connect as
  // soon as the constructor returns.
  thread_ = std::thread([this] { serve(); });
}

// The eventfd is never read, so it stays readable and later waits return -1 too. The descriptors
// are closed only after the join, as the thread uses them until then.
FakeGpsd::~FakeGpsd() {
  const uint64_t one = 1;
  if (::write(stop_fd_, &one, sizeof one) != sizeof one) std::terminate();
  thread_.join();
  ::close(listen_fd_);
  ::close(stop_fd_);
}

std::string FakeGpsd::watch_request() const {
  std::lock_guard lock(mutex_);
  return watch_;
}

// Splits microseconds into seconds and nanoseconds: 1500000 gives real_sec 1 and real_nsec
// 500000000. Doubled braces are fmt's way to write a single one.
std::string FakeGpsd::timing(const char* cls, int64_t real_us, int64_t clock_us) {
  return fmt::format(
      R"({{"class":"{}","device":"/dev/ttyS0","real_sec":{},"real_nsec":{},"clock_sec":{},"clock_nsec":{},"precision":-20}})",
      cls, real_us / 1000000, real_us % 1000000 * 1000, clock_us / 1000000, clock_us % 1000000 * 1000);
}

// The fraction is cut to milliseconds, not rounded: 1798718400250999 gives
// 2026-12-31T12:00:00.250Z.
std::string FakeGpsd::tpv(int64_t utc_us) {
  const time_t s = time_t(utc_us / 1000000);
  tm t{};
  gmtime_r(&s, &t);
  return fmt::format(
      R"({{"class":"TPV","device":"/dev/ttyS0","mode":3,"time":"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z",)"
      R"("lat":-33.856800000,"lon":151.215300000,"altHAE":12.000}})",
      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, utc_us % 1000000 / 1000);
}

void FakeGpsd::serve() {
  if (wait_readable(listen_fd_, stop_fd_, Steady::now() + kClientBound) != 1) return;
  const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  // Greeted at once, as gpsd greets every client; the rest follows the watch request.
  write_line(fd, R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})");
  std::string asked;
  const auto bound = Steady::now() + kClientBound;
  // The request may come in pieces, so reading goes on until ?WATCH is followed by a semicolon or
  // newline. The second test uses at only when the first has found it.
  for (size_t at; (at = asked.find("?WATCH")) == std::string::npos || asked.find_first_of(";\n", at) == std::string::npos;) {
    char buf[512];
    // One bound covers all the pieces. A time-out or a stop counts as 0 bytes and so ends the
    // session just as a closed connection does.
    const ssize_t n = wait_readable(fd, stop_fd_, bound) == 1 ? ::recv(fd, buf, sizeof buf, 0) : 0;
    if (n <= 0 || asked.size() > 4096) {
      ::close(fd);
      return;
    }
    asked.append(buf, size_t(n));
  }
  {
    // Taken only for the copy, so watch_request() never waits on the network.
    std::lock_guard lock(mutex_);
    watch_ = asked.substr(asked.find("?WATCH"));
  }
  // Time zero for the script, taken before the two replies are written.
  const auto watched = Steady::now();
  write_line(fd,
             R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/ttyS0","driver":"NMEA0183",)"
             R"("activated":"2026-01-01T00:00:00.000Z","flags":1,"native":0,"bps":4800,"parity":"N","stopbits":1}]})");
  write_line(fd, R"({"class":"WATCH","enable":true,"json":true,"nmea":false,"raw":0,"scaled":false,)"
                 R"("timing":false,"split24":false,"pps":true})");
  // Each after_us counts from the watch request, not from the step before: 1000000 and 1500000 go
  // out half a second apart. Steps keep the script's order, so one already due is sent at once.
  for (size_t k = 0;;) {
    // The client's later requests (its watch ended) are read and let be.
    const auto due = k < script_.size() ? watched + std::chrono::microseconds(script_[k].after_us) : Steady::now() + std::chrono::hours(1);
    const int r = wait_readable(fd, stop_fd_, due);
    if (r < 0) break;
    if (r > 0) {
      char buf[512];
      // The bytes must be taken off the socket, or the next poll would return at once; 0 or less
      // means the client has gone.
      if (::recv(fd, buf, sizeof buf, 0) <= 0) break;
      continue;
    }
    // The line is made here, not in advance, so it can carry the system time of its sending. sent_
    // goes up only after the whole line was handed to the socket.
    if (!write_line(fd, script_[k].line(system_now_us()))) break;
    ++sent_;
    ++k;
  }
  ::close(fd);
}

}  // namespace morb::test
