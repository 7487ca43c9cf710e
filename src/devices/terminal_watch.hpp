#pragma once
// A terminal that goes away is a hang-up. A terminal that is the controlling one
// of the program's session sends SIGHUP when it goes; one reached otherwise
// (started under setsid, or su -c) only goes quiet: poll reports POLLHUP or
// POLLERR and a read gives end of file. The watch turns that into the same
// SIGHUP, so every wait that ends on a termination signal ends the run the same
// way, in order and with the same status.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace morb {

// True when fd, a terminal the program reads (input) or writes, is gone: hung
// up, its far end closed, in error, or, for input, readable with nothing to read
// (end of file). Never waits.
bool terminal_gone(int fd, bool input);

// Ends the run as a hang-up signal does: raises SIGHUP in this thread, whose
// handler (install_signal_guards) marks the termination.
void end_as_hang_up();

class TerminalWatch {
 public:
  // Watches fds from a thread of its own that sleeps in poll() until one is
  // hung up or in error, then calls gone once (from that thread). By default
  // gone sends SIGHUP to the process, which reaches the main thread: the other
  // threads of the program block signals.
  explicit TerminalWatch(std::vector<int> fds, std::function<void()> gone = {});
  ~TerminalWatch();
  TerminalWatch(const TerminalWatch&) = delete;
  TerminalWatch& operator=(const TerminalWatch&) = delete;
  // True once the watch saw a terminal go.
  bool fired() const { return fired_; }

 private:
  void watch();
  std::vector<int> fds_;
  std::function<void()> gone_;
  int stop_fd_ = -1;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

}  // namespace morb
