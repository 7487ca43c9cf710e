#include "devices/terminal_watch.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace morb {

bool terminal_gone(int fd, bool input) {
  pollfd p{fd, short(input ? POLLIN : POLLOUT), 0};
  if (poll(&p, 1, 0) <= 0) return false;  // nothing to say (or a signal: look again later)
  if (p.revents & (POLLERR | POLLNVAL)) return true;
  if (!input) return (p.revents & POLLHUP) != 0;
  // Readable or hung up: gone when nothing is left to read. A hung-up terminal
  // refuses the question itself.
  int waiting = 0;
  if (p.revents & (POLLIN | POLLHUP)) return ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0;
  return false;
}

void end_as_hang_up() { raise(SIGHUP); }

TerminalWatch::TerminalWatch(std::vector<int> fds, std::function<void()> gone)
    : fds_(std::move(fds)), gone_(std::move(gone)) {
  if (!gone_) gone_ = [] { kill(getpid(), SIGHUP); };
  stop_fd_ = eventfd(0, EFD_CLOEXEC);
  // The thread takes no signal: a termination must reach the main thread's wait.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread([this] { watch(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TerminalWatch::~TerminalWatch() {
  const uint64_t one = 1;
  if (write(stop_fd_, &one, sizeof one) < 0) {
    // An eventfd takes a write unless its count is full: it is not.
  }
  thread_.join();
  close(stop_fd_);
}

void TerminalWatch::watch() {
  std::vector<pollfd> p;
  p.push_back({stop_fd_, POLLIN, 0});
  // No events asked: poll reports a hang-up or an error all the same, and
  // typed keys (or room to write) do not wake the thread.
  for (int fd : fds_) p.push_back({fd, 0, 0});
  for (;;) {
    if (poll(p.data(), p.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[0].revents) return;
    for (size_t i = 1; i < p.size(); ++i) {
      if (p[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        fired_ = true;
        gone_();
        return;
      }
    }
  }
}

}  // namespace morb
