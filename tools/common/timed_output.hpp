#pragma once
// What a simulator says on its pseudo-terminal, each piece due at its own time and
// written in order; a full terminal is tried again shortly. With a line pace each
// byte is written when its last bit would have gone out, so the far end sees the
// line's time. Shared by the device simulators (header only, so tools/common
// builds no program of its own).
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "byte_times.hpp"
#include "line_pacing.hpp"
#include "sim_terminal.hpp"

namespace morb::sim {

inline int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * kNsPerS + ts.tv_nsec;
}
inline int64_t monotonic_ms() { return monotonic_ns() / 1'000'000; }
// Whole milliseconds from now to due_ns, rounded up so that a wait never ends early.
inline int ms_until(int64_t due_ns) {
  return int(std::clamp<int64_t>((due_ns - monotonic_ns() + 999'999) / 1'000'000, 0, INT_MAX));
}

// poll() until due_ns (monotonic; INT64_MAX: no end) to the nanosecond, not the
// millisecond: a paced byte leaves at its own time, not up to a millisecond late.
inline int poll_until(pollfd* fds, nfds_t n, int64_t due_ns) {
  if (due_ns == INT64_MAX) return ppoll(fds, n, nullptr, nullptr);
  const int64_t left = std::max<int64_t>(0, due_ns - monotonic_ns());
  const timespec ts{time_t(left / kNsPerS), long(left % kNsPerS)};
  return ppoll(fds, n, &ts, nullptr);
}

class TimedOutput {
 public:
  explicit TimedOutput(LinePace pace = {}) : pace_(pace) {}
  void set_pace(LinePace pace) { pace_ = pace; }
  // Queues bytes delay_ms after what is queued before them has gone out (or after now).
  void push(std::string_view bytes, int delay_ms) {
    push_at(bytes, monotonic_ns() + int64_t(delay_ms) * 1'000'000);
  }
  // Queues bytes to start at start_ns (monotonic), or once the line is free; a
  // start a little past is kept, so that a late wake-up does not shift the bytes.
  void push_at(std::string_view bytes, int64_t start_ns) {
    const int64_t start = std::max(start_ns, line_free_ns_);
    if (!bytes.empty()) queue_.push_back({start, 0, std::string(bytes)});
    line_free_ns_ = start + pace_.ns_for(int64_t(bytes.size()));
  }
  void clear() {
    queue_.clear();
    line_free_ns_ = 0;
  }
  // Every byte written also goes to this log descriptor (-1: none).
  void set_log(int fd) { log_fd_ = fd; }
  // Every byte written also goes to this time log, at its deadline (or when it
  // was written, if that was later).
  void set_times(ByteTimeLog times) { times_ = times; }
  // When the next byte is due (monotonic ns); INT64_MAX when nothing waits.
  int64_t next_due_ns() const {
    if (queue_.empty()) return INT64_MAX;
    const Out& o = queue_.front();
    return std::max(retry_ns_, o.start + pace_.ns_for(int64_t(o.sent) + 1));
  }
  // The same in whole milliseconds, rounded up so that a wait never ends early.
  int64_t next_due() const {
    const int64_t due = next_due_ns();
    return due == INT64_MAX ? due : (due + 999'999) / 1'000'000;
  }
  // Milliseconds until the next byte is due, -1 when nothing waits.
  int timeout() const {
    return queue_.empty() ? -1 : ms_until(next_due_ns());
  }
  void flush_due(int master) {
    while (!queue_.empty()) {
      const int64_t now = monotonic_ns();
      if (now < retry_ns_) return;
      Out& o = queue_.front();
      const size_t ready = size_t(pace_.bytes_in(now - o.start, int64_t(o.bytes.size())));
      if (now < o.start || ready <= o.sent) return;
      ssize_t n = write(master, o.bytes.data() + o.sent, ready - o.sent);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        retry_ns_ = now + 5'000'000;  // the terminal is full: try again shortly
        return;
      }
      append(log_fd_, {o.bytes.data() + o.sent, size_t(n)});
      if (times_.on()) {
        due_.clear();
        for (size_t i = 0; i < size_t(n); ++i)
          due_.push_back(std::max(now, o.start + pace_.ns_for(int64_t(o.sent + i) + 1)));
        times_.record("out", {o.bytes.data() + o.sent, size_t(n)}, due_.data());
      }
      o.sent += size_t(n);
      if (o.sent == o.bytes.size()) queue_.pop_front();
    }
  }

 private:
  struct Out {
    int64_t start;  // when its first bit goes out
    size_t sent;    // bytes of it written so far
    std::string bytes;
  };
  LinePace pace_;
  std::deque<Out> queue_;
  int64_t line_free_ns_ = 0;  // when everything queued will have gone out
  int64_t retry_ns_ = 0;
  int log_fd_ = -1;
  ByteTimeLog times_;
  std::vector<int64_t> due_;  // the times of the bytes of one write
};

}  // namespace morb::sim
