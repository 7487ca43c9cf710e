// goes-sim: a GOES transmitter on a pseudo-terminal, for tests, demonstrations
// and training. It prints the path of its terminal and answers there as the
// chosen model answers on its serial line. A pseudo-terminal carries no DTR, so
// the far end opening the terminal counts as DTR rising and its closing as DTR
// dropping (seen through inotify, which reports every open and close, even a
// close followed at once by an open).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "sim_model.hpp"
#include "../common/sim_terminal.hpp"
#include "../common/timed_output.hpp"

namespace goes_sim {
namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// The name it is installed under, which its messages and usage give.
constexpr const char* kProg = "morb-goes-sim";

void usage(FILE* out) {
  std::fputs(
      "usage: morb-goes-sim [--model NAME] [options]\n"
      "Opens a pseudo-terminal, prints its path on the first line of standard output and\n"
      "answers on it as a GOES transmitter. Ends on SIGTERM, SIGINT or SIGHUP.\n"
      "  --model NAME           transmitter model (default sutron)\n"
      "  --log FILE             append every byte received to FILE, as received\n"
      "  --sent-log FILE        append every byte sent to FILE, as written to the terminal\n"
      "  --pace RATE[:FRAME]    take the time of a serial line at RATE bit/s both ways: each\n"
      "                         byte takes its start, data, parity and stop bits (FRAME as\n"
      "                         8N1, the default; 7E1, 8N2, ...); a command is acted on when\n"
      "                         its last bit is in. Without it bytes go as fast as the\n"
      "                         terminal takes them\n"
      "  --events FILE          append \"open\" and \"close\" lines for the far end's port\n"
      "  --times FILE           append a line per byte: \"in\" or \"out\", the host time in\n"
      "                         microseconds (CLOCK_REALTIME) when its last bit is in by the\n"
      "                         pace, the byte in two hex digits\n"
      "  --link PATH            also make PATH a symbolic link to the terminal\n"
      "  --clock-offset S       the transmitter clock runs S seconds ahead of the host clock\n"
      "  --slots FILE           start with the message slots (IDs, channels, times, intervals,\n"
      "                         enable flags) of FILE, a station's CFGOES.CFG, as after its set-up\n"
      "  --help                 this text\n"
      "Models:",
      out);
  for (const auto& m : sim_models()) std::fprintf(out, " %.*s", int(m.name.size()), m.name.data());
  std::fputs("\n", out);
  for (const auto& m : sim_models()) std::fwrite(m.usage.data(), 1, m.usage.size(), out);
}

// Output waiting for its time, in order.
class QueuedLine : public Line {
 public:
  void send(std::string_view bytes, int delay_ms) override { out_.push(bytes, delay_ms); }
  QueuedLine(morb::sim::LinePace pace, int log_fd, morb::sim::ByteTimeLog times) : out_(pace) {
    out_.set_log(log_fd);
    out_.set_times(times);
  }
  void clear() { out_.clear(); }
  int64_t next_due_ns() const { return out_.next_due_ns(); }
  void flush_due(int master) { out_.flush_due(master); }

 private:
  morb::sim::TimedOutput out_;
};

int run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  OptionReader r(args);
  std::string model_name = "sutron", log_path, sent_log_path, events_path, link_path, pace_text, slots_path,
      times_path;
  int64_t offset = 0;
  std::vector<std::string> model_args;
  while (!r.done() && r.ok()) {
    if (r.flag("--help")) {
      usage(stdout);
      return 0;
    }
    if (r.text("--model", model_name) || r.text("--log", log_path) ||
        r.text("--sent-log", sent_log_path) || r.text("--pace", pace_text) || r.text("--events", events_path) || r.text("--times", times_path) ||
        r.text("--link", link_path) || r.text("--slots", slots_path) || r.number("--clock-offset", offset, -10LL * 365 * 86400, 10LL * 365 * 86400))
      continue;
    model_args.push_back(r.take());
  }
  const ModelEntry* entry = find_model(model_name);
  if (r.ok() && !entry) r.bad_value("--model", model_name);
  const auto pace = pace_text.empty() ? morb::sim::LinePace{} : morb::sim::parse_pace(pace_text);
  if (r.ok() && !pace) r.bad_value("--pace", pace_text);
  StartSlots slots;
  if (r.ok() && !slots_path.empty() && !read_start_slots(slots_path, slots)) r.bad_value("--slots", slots_path);
  SimClock clock(offset);
  OptionReader mr(model_args);
  std::unique_ptr<Model> model = r.ok() ? entry->make(mr, clock, slots) : nullptr;
  if (!model) {
    std::fprintf(stderr, "%s: %s\n", kProg, (r.ok() ? mr.error() : r.error()).c_str());
    usage(stderr);
    return 2;
  }

  morb::sim::SimTerminal term;
  if (!morb::sim::open_sim_terminal(kProg, link_path, term)) return 1;
  const int master = term.master;
  const int watch = term.watch;
  const char* name = term.name.c_str();
  int log_fd = morb::sim::open_append(kProg, log_path);
  int events_fd = morb::sim::open_append(kProg, events_path);
  int sent_log_fd = morb::sim::open_append(kProg, sent_log_path);
  const morb::sim::ByteTimeLog times(morb::sim::open_append(kProg, times_path));

  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::printf("%s\n", name);
  std::fflush(stdout);

  QueuedLine line(*pace, sent_log_fd, times);
  morb::sim::PacedInput input(*pace);
  std::vector<int64_t> due_ns;  // the times of the bytes handed on
  int opens = 0;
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
  auto hand_on = [&](const std::string& bytes) {
    times.record("in", bytes, due_ns.data());
    if (!bytes.empty()) model->received(bytes, line);
  };
  while (!g_stop) {
    // While nobody has the terminal open the master reports a hang-up without
    // end, so it is watched only while the line is up.
    const bool up = opens > 0;
    pollfd fds[2] = {{watch, POLLIN, 0}, {master, short(up && !input.full() ? POLLIN : 0), 0}};
    const int64_t due = std::min(line.next_due_ns(), input.next_due_ns());
    int n = morb::sim::poll_until(fds, up ? 2 : 1, due);
    if (n < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      for (const morb::sim::FarEndEvent& e : morb::sim::far_end_events(watch)) {
        if (e.open) {
          if (opens++ == 0) {
            morb::sim::append(events_fd, "open\n");
            model->line_up(line);
          }
        } else if (opens > 0 && --opens == 0) {
          // What was written before the close still counts; after a reopen the
          // bytes waiting are left to the new opening.
          if (!e.reopened) read_master();
          hand_on(input.take_all(&due_ns));
          line.clear();
          morb::sim::append(events_fd, "close\n");
          model->line_down();
        }
      }
    }
    if (opens > 0) {
      read_master();
      hand_on(input.take_due(morb::sim::monotonic_ns(), &due_ns));
      line.flush_due(master);
    }
  }
  if (!link_path.empty()) unlink(link_path.c_str());
  return 0;
}

}  // namespace
}  // namespace goes_sim

int main(int argc, char** argv) { return goes_sim::run(argc, argv); }
