// Throughput and CPU check of the serial driver on a pseudo-terminal: a peer
// process sends NMEA-like lines without pause at the line rate for a given time;
// this process empties the port with line_read, as the GPS code does, and
// reports what it lost and the CPU it used.
//
//   serial-bench [seconds] [rate]      (defaults: 10 s, 19200 bit/s)
//
// The rate is one the serial driver programs (its rate table); any other is
// refused before anything is sent.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/line_helpers.hpp"
#include "devices/pty_pair.hpp"
#include "program/morb.hpp"

using namespace morb;

namespace {

struct NoKeyboard : Keyboard {
  bool waiting() override { return false; }
  Key read() override { return {}; }
  bool wait_us(int64_t) override { return false; }
};
struct NoSpeaker : Speaker {
  void tone_on(int) override {}
  void tone_off() override {}
};
struct NoPrinter : Printer {
  int status() override { return -1; }
  void put(char) override {}
};
struct NoShell : Shell {
  int run(const std::string&) override { return 10; }
};

std::string make_stream(int seconds, int rate) {
  const size_t total = size_t(seconds) * size_t(rate) / 10;  // 8N1: 10 bits a character
  std::string s;
  for (int i = 0; s.size() < total; ++i)
    s += fmt::format("$GPGGA,{:06d},5430.1234,N,01024.5678,E,1,08,0.9,12.3,M,45.6,M,,*5C\r\n",
                     i % 1000000);
  return s;  // whole lines, so the reading ends on a carriage return
}

constexpr const char* kUsage =
    "usage: serial-bench [SECONDS [RATE]]\n"
    "A peer sends NMEA-like lines without pause at RATE bit/s (8N1) for SECONDS on a\n"
    "pseudo-terminal; the serial driver reads them as the GPS code does. Prints what\n"
    "was lost and the CPU used; exits 1 when anything was lost.\n"
    "  SECONDS  1 to 3600 (default 10)\n"
    "  RATE     a rate the serial driver takes (default 19200)\n";

// The rates com_set_line takes.
constexpr int kRates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200};

bool whole_number(const char* text, int lo, int hi, int& value) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  value = int(v);
  return true;
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") {
      fmt::print("{}", kUsage);
      return 0;
    }
  int seconds = 10, rate = 19200;
  if (argc > 3 || (argc > 1 && !whole_number(argv[1], 1, 3600, seconds))) {
    fmt::print(stderr, "serial-bench: {}\n{}",
               argc > 3 ? "too many arguments" : "SECONDS must be a whole number from 1 to 3600", kUsage);
    return 2;
  }
  if (argc > 2 && (!whole_number(argv[2], 1, 1'000'000, rate) ||
                   std::find(std::begin(kRates), std::end(kRates), rate) == std::end(kRates))) {
    fmt::print(stderr,
               "serial-bench: the serial driver does not take {} bit/s; it takes {}\n", argv[2],
               fmt::join(kRates, ", "));
    return 2;
  }
  PtyPair pty;
  std::string error;
  if (!pty.open(error)) {
    fmt::print(stderr, "serial-bench: {}\n", error);
    return 1;
  }
  const std::string stream = make_stream(seconds, rate);

  Settings settings;
  settings.ports = {{0x3F8, pty.slave_path()}};
  SystemClock clock;
  ScreenBuffer screen;
  NoKeyboard keyboard;
  NoSpeaker speaker;
  NoPrinter printer;
  NoShell shell;
  DosPaths paths(".", {});
  Platform platform{clock, screen, keyboard, speaker, printer, shell, paths};
  Morb m(platform, settings);
  const Status status = m.com.com_set_line(0, int16_t(rate), 4, 1, 8);
  m.com.com_open(0);
  if (!m.com.com_error(0).empty() || !ok(status)) {
    fmt::print(stderr, "serial-bench: {}\n", m.com.com_error(0));
    return 1;
  }

  const pid_t peer = fork();
  if (peer == 0) {
    // Chunks of 1/100 s, each due at its place on a fixed time line.
    const size_t chunk = std::max<size_t>(1, size_t(rate) / 1000);
    const auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < stream.size(); done += chunk) {
      const auto due = start + std::chrono::microseconds(int64_t(done) * 10000000 / rate);
      std::this_thread::sleep_until(due);
      if (!pty.write(std::string_view(stream).substr(done, chunk))) _exit(2);
    }
    _exit(0);
  }

  // What line_read stores: every printable character, line ends dropped.
  std::string expected;
  for (char c : stream)
    if (static_cast<unsigned char>(c) >= 0x20) expected += c;

  const double cpu_start = cpu_seconds();
  const auto wall_start = std::chrono::steady_clock::now();
  std::string received;
  std::vector<char> buffer(80);
  int lines = 0;
  while (received.size() < expected.size()) {
    const int16_t result = line_read(m.serial, 0, buffer);
    if (result == kLineTimeout) break;  // the peer stopped: something was lost
    const int n = result < 0 ? -result : std::min<int>(result, int(buffer.size()) - 1);
    received.append(buffer.data(), size_t(n));
    if (result >= 0 && result < int(buffer.size())) ++lines;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  const double cpu = cpu_seconds() - cpu_start;
  int peer_status = 0;
  waitpid(peer, &peer_status, 0);
  m.com.com_close(0, 0);

  size_t lost = expected.size() > received.size() ? expected.size() - received.size() : 0;
  const bool same = received == expected;
  fmt::print("peer sent {} bytes at {} bit/s over {} s; program stored {} characters in {} lines\n",
             stream.size(), rate, seconds, received.size(), lines);
  fmt::print("lost {} characters, content {}\n", lost, same ? "identical" : "DIFFERENT");
  fmt::print("wall {:.2f} s, CPU {:.3f} s = {:.2f}% of one core\n", wall, cpu, 100.0 * cpu / wall);
  return same && WIFEXITED(peer_status) && WEXITSTATUS(peer_status) == 0 ? 0 : 1;
}
