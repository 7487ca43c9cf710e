#pragma once
// The time of every byte on a simulator's line, for measuring a program against
// it (--times FILE): one line a byte, "in" (received) or "out" (sent), the host
// time (CLOCK_REALTIME, microseconds) at which its last bit is in by the line
// pace, and the byte in two hex digits:
//     in 1767358812020123 0d
// Header only, so tools/common builds no program of its own.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "line_pacing.hpp"
#include "sim_terminal.hpp"

namespace morb::sim {

inline int64_t clock_ns(clockid_t id) {
  timespec ts;
  clock_gettime(id, &ts);
  return int64_t(ts.tv_sec) * kNsPerS + ts.tv_nsec;
}

// The lines of bytes whose last bits are in at due_ns[i] (monotonic), with the
// host clock wall_minus_mono_ns ahead of the monotonic one.
inline std::string byte_time_lines(std::string_view direction, std::string_view bytes, const int64_t* due_ns,
                                   int64_t wall_minus_mono_ns) {
  std::string out;
  char line[64];
  for (size_t i = 0; i < bytes.size(); ++i) {
    const long long us = (due_ns[i] + wall_minus_mono_ns) / 1000;
    const int n = std::snprintf(line, sizeof line, "%.*s %lld %02x\n", int(direction.size()), direction.data(), us,
                                unsigned(static_cast<unsigned char>(bytes[i])));
    out.append(line, size_t(n));
  }
  return out;
}

class ByteTimeLog {
 public:
  explicit ByteTimeLog(int fd = -1) : fd_(fd) {}
  bool on() const { return fd_ >= 0; }
  void record(std::string_view direction, std::string_view bytes, const int64_t* due_ns) const {
    if (!on() || bytes.empty()) return;
    const int64_t wall_minus_mono = clock_ns(CLOCK_REALTIME) - clock_ns(CLOCK_MONOTONIC);
    append(fd_, byte_time_lines(direction, bytes, due_ns, wall_minus_mono));
  }

 private:
  int fd_;
};

}  // namespace morb::sim
