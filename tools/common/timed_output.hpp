#pragma once
// What a simulator says on its pseudo-terminal, each piece due at its own time and
// written in order; a full terminal is tried again shortly. Shared by the device
// simulators (header only, so tools/common builds no program of its own).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>

namespace morb::sim {

inline int64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class TimedOutput {
 public:
  // Queues bytes delay_ms after what is queued before them (or after now).
  void push(std::string_view bytes, int delay_ms) {
    const int64_t base = queue_.empty() ? monotonic_ms() : std::max(monotonic_ms(), queue_.back().due);
    queue_.push_back({base + delay_ms, std::string(bytes)});
  }
  void clear() { queue_.clear(); }
  // When the next piece is due; INT64_MAX when nothing waits.
  int64_t next_due() const { return queue_.empty() ? INT64_MAX : queue_.front().due; }
  // Milliseconds until the next piece is due, -1 when nothing waits.
  int timeout() const {
    if (queue_.empty()) return -1;
    return int(std::max<int64_t>(0, queue_.front().due - monotonic_ms()));
  }
  void flush_due(int master) {
    while (!queue_.empty() && queue_.front().due <= monotonic_ms()) {
      std::string& b = queue_.front().bytes;
      ssize_t n = write(master, b.data(), b.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        queue_.front().due = monotonic_ms() + 5;  // the terminal is full: try again shortly
        return;
      }
      b.erase(0, size_t(n));
      if (b.empty()) queue_.pop_front();
    }
  }

 private:
  struct Out {
    int64_t due;
    std::string bytes;
  };
  std::deque<Out> queue_;
};

}  // namespace morb::sim
