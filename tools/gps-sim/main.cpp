// gps-sim: a GPS receiver on a pseudo-terminal, for tests, demonstrations and
// training. It prints the path of its terminal and talks there as the chosen
// receiver kind does: NMEA kinds send their sentences once a second, the query
// kinds answer the program's queries. It talks only while the far end has the
// terminal open (seen through inotify), so nothing stale waits in the terminal
// when the program opens it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "log_replay.hpp"
#include "receiver_model.hpp"
#include "../common/sim_terminal.hpp"
#include "../common/timed_output.hpp"

namespace gps_sim {
namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// The name it is installed under, which its messages and usage give.
constexpr const char* kProg = "morb-gps-sim";

using morb::sim::clock_ns;
using morb::sim::kNsPerS;

constexpr const char* kUsage =
    "usage: morb-gps-sim [options]\n"
    "Opens a pseudo-terminal, prints its path on the first line of standard output and\n"
    "talks on it as a GPS receiver of the given kind. Ends on SIGTERM, SIGINT or SIGHUP.\n"
    "  --kind N           receiver kind of CFGPS.CFG: 1, 2 or 7 NMEA (default 2; kind 1\n"
    "                     is the receiver card, whose device may be this terminal),\n"
    "                     3, 4, 6 or 8 the query receivers\n"
    "  --clock-offset S   the receiver clock runs S seconds ahead of the host (negative: behind)\n"
    "  --burst-delay MS   NMEA kinds: each second's sentences start MS ms (0-900) after the\n"
    "                     second of the receiver clock they name (default 20)\n"
    "  --lat DEG          latitude in degrees, south negative (default 48.1173)\n"
    "  --lon DEG          longitude in degrees, west negative (default -11.5167)\n"
    "  --sentences LIST   NMEA kinds: the sentences sent each second (default RMC,GGA,ZDA)\n"
    "  --dte N            kind 3: the DTE setting, above 0 date and time, below 0 time only (default 1)\n"
    "  --silent           say nothing at all\n"
    "  --garbage          noise lines and bytes between sentences and before replies\n"
    "  --no-fix           tracking nothing: no usable fix\n"
    "  --replay FILE      NMEA kinds: send the sentences of a recorded log (one a line,\n"
    "                     optionally after the logger's timestamp) from the first opening\n"
    "                     of the terminal, paced by the timestamps, or without them one\n"
    "                     burst a second by the sentences' own times (one line a second\n"
    "                     when they carry none); then say nothing\n"
    "  --log FILE         append every byte received to FILE, as received\n"
    "  --sent-log FILE    append every byte sent to FILE, as written to the terminal\n"
    "  --pace RATE[:FRAME]  take the time of a serial line at RATE bit/s both ways: each\n"
    "                     byte takes its start, data, parity and stop bits (FRAME as 8N1,\n"
    "                     the default; 7E1, 8N2, ...); a query is answered once its last\n"
    "                     bit is in. Without it bytes go as fast as the terminal takes them\n"
    "  --events FILE      append \"open\" and \"close\" lines for the far end\n"
    "  --times FILE       append a line per byte: \"in\" or \"out\", the host time in\n"
    "                     microseconds (CLOCK_REALTIME) when its last bit is in by the\n"
    "                     pace, the byte in two hex digits\n"
    "  --link PATH        also make PATH a symbolic link to the terminal\n"
    "  --help             this text\n";

// Output waiting for its time, in order.
class Queue : public Output {
 public:
  void send(std::string_view bytes, int delay_ms) override {
    if (start_ns_ != 0) out_.push_at(bytes, start_ns_ + int64_t(delay_ms) * 1'000'000);
    else out_.push(bytes, delay_ms);
  }
  Queue(morb::sim::LinePace pace, int log_fd, morb::sim::ByteTimeLog times) : out_(pace) {
    out_.set_log(log_fd);
    out_.set_times(times);
  }
  // What is sent from here on starts at start_ns (monotonic) rather than now;
  // 0: now again.
  void start_at(int64_t start_ns) { start_ns_ = start_ns; }
  void clear() { out_.clear(); }
  int64_t next_due_ns() const { return out_.next_due_ns(); }
  void flush_due(int master) { out_.flush_due(master); }

 private:
  morb::sim::TimedOutput out_;
  int64_t start_ns_ = 0;
};

bool parse_int(const std::string& t, int64_t& v, int64_t lo, int64_t hi) {
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc{} && end == t.data() + t.size() && v >= lo && v <= hi;
}

bool parse_real(const std::string& t, double& v, double limit) {
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return !t.empty() && end == t.c_str() + t.size() && v >= -limit && v <= limit;
}

struct Options {
  Setup setup;
  std::string log, sent_log, events, link, replay, times;
  int64_t burst_delay_ms = 20;
  morb::sim::LinePace pace;
};

// Reads the options; on a bad one writes why and returns false.
bool read_options(int argc, char** argv, Options& o, bool& help) {
  std::vector<std::string> a(argv + 1, argv + argc);
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& name = a[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= a.size()) return false;
      v = a[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    bool ok = true;
    if (name == "--help") {
      help = true;
    } else if (name == "--silent") {
      o.setup.silent = true;
    } else if (name == "--garbage") {
      o.setup.garbage = true;
    } else if (name == "--no-fix") {
      o.setup.no_fix = true;
    } else if (name == "--kind") {
      ok = value(v) && parse_int(v, n, 1, 8) && n != 5;  // kind 5 reads nothing
      o.setup.kind = int(n);
    } else if (name == "--clock-offset") {
      ok = value(v) && parse_int(v, n, -10LL * 365 * 86400, 10LL * 365 * 86400);
      o.setup.clock_offset_s = n;
    } else if (name == "--burst-delay") {
      ok = value(v) && parse_int(v, o.burst_delay_ms, 0, 900);
    } else if (name == "--dte") {
      ok = value(v) && parse_int(v, n, -9, 9);
      o.setup.dte = int(n);
    } else if (name == "--lat") {
      ok = value(v) && parse_real(v, o.setup.latitude, 90);
    } else if (name == "--lon") {
      ok = value(v) && parse_real(v, o.setup.longitude, 180);
    } else if (name == "--sentences") {
      ok = value(o.setup.sentences);
    } else if (name == "--pace") {
      std::optional<morb::sim::LinePace> pace;
      ok = value(v) && (pace = morb::sim::parse_pace(v));
      if (ok) o.pace = *pace;
    } else if (name == "--replay") {
      ok = value(o.replay);
    } else if (name == "--sent-log") {
      ok = value(o.sent_log);
    } else if (name == "--log") {
      ok = value(o.log);
    } else if (name == "--times") {
      ok = value(o.times);
    } else if (name == "--events") {
      ok = value(o.events);
    } else if (name == "--link") {
      ok = value(o.link);
    } else {
      std::fprintf(stderr, "%s: unknown option \"%s\"\n", kProg, name.c_str());
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: %s needs a valid value%s%s\n", kProg, name.c_str(), v.empty() ? "" : ", not ",
                   v.c_str());
      return false;
    }
  }
  return true;
}

int run(int argc, char** argv) {
  Options o;
  bool help = false;
  if (!read_options(argc, argv, o, help)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool nmea = o.setup.kind == 1 || o.setup.kind == 2 || o.setup.kind == 7;
  std::ifstream log_in;
  std::optional<LogReplay> replay;
  if (!o.replay.empty()) {
    log_in.open(o.replay, std::ios::binary);
    if (!nmea || !log_in) {
      std::fprintf(stderr, "%s: --replay %s: %s\n", kProg, o.replay.c_str(),
                   nmea ? std::strerror(errno) : "only NMEA kinds (1, 2, 7) replay a log");
      return 2;
    }
    replay.emplace(log_in);
  }
  std::unique_ptr<Receiver> receiver = nmea ? make_nmea_receiver(o.setup) : make_query_receiver(o.setup);

  morb::sim::SimTerminal term;
  if (!morb::sim::open_sim_terminal(kProg, o.link, term)) return 1;
  const int master = term.master;
  const int watch = term.watch;
  const char* name = term.name.c_str();
  const int log_fd = morb::sim::open_append(kProg, o.log);
  const int events_fd = morb::sim::open_append(kProg, o.events);
  const int sent_log_fd = morb::sim::open_append(kProg, o.sent_log);
  const morb::sim::ByteTimeLog times(morb::sim::open_append(kProg, o.times));
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::printf("%s\n", name);
  std::fflush(stdout);

  Queue queue(o.pace, sent_log_fd, times);
  morb::sim::PacedInput input(o.pace);
  std::vector<int64_t> due_ns;  // the times of the bytes handed on
  int opens = 0;
  // NMEA bursts start --burst-delay into each second of the receiver's clock (host
  // ns, CLOCK_REALTIME): the first such moment still to come.
  const int64_t burst_delay_ns = o.burst_delay_ms * 1'000'000;
  auto next_tick = [&] {
    const int64_t now = clock_ns(CLOCK_REALTIME);
    const int64_t at = now / kNsPerS * kNsPerS + burst_delay_ns;
    return at > now ? at : at + kNsPerS;
  };
  // A host time as the monotonic clock's.
  auto monotonic_of = [](int64_t wall_ns) { return wall_ns - (clock_ns(CLOCK_REALTIME) - clock_ns(CLOCK_MONOTONIC)); };
  int64_t tick_at = next_tick();
  char buf[4096];
  auto read_master = [&] {
    while (!input.full()) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      morb::sim::append(log_fd, {buf, size_t(n)});
      input.push({buf, size_t(n)}, morb::sim::monotonic_ns());
    }
  };
  // The log's time runs from the first opening; what falls due while the terminal
  // is closed is lost, as a receiver's sentences are.
  std::optional<int64_t> replay_start_ns;
  auto replay_elapsed_ms = [&] { return (morb::sim::monotonic_ns() - *replay_start_ns) / 1'000'000; };
  auto hand_on = [&](const std::string& bytes) {
    times.record("in", bytes, due_ns.data());
    if (!bytes.empty()) receiver->received(bytes, queue);
  };
  while (!g_stop) {
    int64_t due = std::min({queue.next_due_ns(), input.next_due_ns(), morb::sim::monotonic_ns() + kNsPerS});
    if (nmea && !replay && opens > 0) due = std::min(due, monotonic_of(tick_at));
    if (replay && opens > 0 && replay->next_due_ms())
      due = std::min(due, *replay_start_ns + *replay->next_due_ms() * 1'000'000);
    // While nobody has the terminal open the master reports a hang-up without
    // end, so it is watched only while the line is up.
    pollfd fds[2] = {{watch, POLLIN, 0}, {master, short(opens > 0 && !input.full() ? POLLIN : 0), 0}};
    const int n = morb::sim::poll_until(fds, opens > 0 ? 2 : 1, due);
    if (n < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      for (const morb::sim::FarEndEvent& e : morb::sim::far_end_events(watch)) {
        if (e.open && opens++ == 0) {
          morb::sim::append(events_fd, "open\n");
          tick_at = next_tick();
          if (replay && replay_start_ns) replay->take_due(replay_elapsed_ms());
          if (replay && !replay_start_ns) replay_start_ns = morb::sim::monotonic_ns();
        } else if (!e.open && opens > 0 && --opens == 0) {
          // As goes-sim: after a reopen the bytes waiting are the new opening's.
          if (!e.reopened) read_master();
          hand_on(input.take_all(&due_ns));
          queue.clear();
          morb::sim::append(events_fd, "close\n");
        }
      }
    }
    if (opens > 0) {
      read_master();
      hand_on(input.take_due(morb::sim::monotonic_ns(), &due_ns));
      if (replay) {
        // As a receiver's own buffer would, a line too slow for the log drops
        // what falls due while earlier sentences are still going out.
        const std::string due = replay->take_due(replay_elapsed_ms());
        if (!due.empty() && queue.next_due_ns() == INT64_MAX) queue.send(due, 0);
      } else if (nmea && clock_ns(CLOCK_REALTIME) >= tick_at) {
        // A line too slow for a whole second's sentences drops the next second's,
        // as a receiver's own output buffer would; the queue stays bounded. The
        // burst starts at its time, however late the loop woke for it.
        if (queue.next_due_ns() == INT64_MAX) {
          queue.start_at(monotonic_of(tick_at));
          receiver->tick(queue);
          queue.start_at(0);
        }
        tick_at = next_tick();
      }
      queue.flush_due(master);
    }
  }
  if (!o.link.empty()) unlink(o.link.c_str());
  return 0;
}

}  // namespace
}  // namespace gps_sim

int main(int argc, char** argv) { return gps_sim::run(argc, argv); }
