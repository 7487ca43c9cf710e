#pragma once
// The device simulators' side of the line: a raw pseudo-terminal whose far end is
// watched for opens and closes (a pseudo-terminal carries no DTR, so the program
// opening it stands for the line coming up), optionally linked under a fixed name.
// Header only, so tools/common builds no program of its own.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace morb::sim {

struct SimTerminal {
  int master = -1;
  int watch = -1;  // inotify descriptor: IN_OPEN and IN_CLOSE of the far end
  std::string name;
};

// False, with a message naming prog on stderr, when the terminal can not be had.
inline bool open_sim_terminal(const char* prog, const std::string& link_path, SimTerminal& t) {
  int slave = -1;
  char name[PATH_MAX] = {};
  if (openpty(&t.master, &slave, name, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "%s: cannot open a pseudo-terminal: %s\n", prog, std::strerror(errno));
    return false;
  }
  t.name = name;
  // Raw from the start, so nothing is echoed or translated before the far end
  // sets its own line mode; the settings outlive this descriptor.
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  close(slave);
  fcntl(t.master, F_SETFL, fcntl(t.master, F_GETFL) | O_NONBLOCK);
  fcntl(t.master, F_SETFD, FD_CLOEXEC);
  t.watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (t.watch < 0 || inotify_add_watch(t.watch, name, IN_OPEN | IN_CLOSE) < 0) {
    std::fprintf(stderr, "%s: cannot watch %s: %s\n", prog, name, std::strerror(errno));
    return false;
  }
  if (!link_path.empty()) {
    unlink(link_path.c_str());
    if (symlink(name, link_path.c_str()) != 0)
      std::fprintf(stderr, "%s: cannot link %s: %s\n", prog, link_path.c_str(), std::strerror(errno));
  }
  return true;
}

// One open or close of the far end, as the watch reported it.
struct FarEndEvent {
  bool open = false;
  // A close after which the terminal was opened again before the events were
  // read: the bytes waiting on the master may already be the new opening's.
  bool reopened = false;
};

// The opens and closes waiting on the watch, in order.
inline std::vector<FarEndEvent> far_end_events(int watch) {
  alignas(inotify_event) char ev[4096];
  const ssize_t len = read(watch, ev, sizeof ev);
  std::vector<FarEndEvent> events;
  for (ssize_t off = 0; off < len;) {
    auto* e = reinterpret_cast<inotify_event*>(ev + off);
    off += ssize_t(sizeof(inotify_event) + e->len);
    if (e->mask & (IN_OPEN | IN_CLOSE)) events.push_back({(e->mask & IN_OPEN) != 0, false});
  }
  bool opened_later = false;
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (!it->open) it->reopened = opened_later;
    opened_later |= it->open;
  }
  return events;
}

// A log file opened for appending; -1 (and a message) when it can not be.
inline int open_append(const char* prog, const std::string& path) {
  if (path.empty()) return -1;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) std::fprintf(stderr, "%s: cannot open %s: %s\n", prog, path.c_str(), std::strerror(errno));
  return fd;
}

// Writes all of bytes to a log descriptor (nothing when fd is -1).
inline void append(int fd, std::string_view bytes) {
  while (fd >= 0 && !bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(size_t(n));
  }
}

}  // namespace morb::sim
