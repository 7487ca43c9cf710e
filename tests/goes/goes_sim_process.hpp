#pragma once
// The transmitter simulator goes-sim as a child process for integration tests:
// started with a model and its options, it prints the path of its pseudo-terminal,
// which the test plugs in as the transmitter's port; its --log file holds every
// byte it received. Ended with SIGTERM when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace morb::test {

class GoesSimProcess {
 public:
  // Runs MORB_BINARY_DIR/goes-sim --log log_path args...; waits (real time) up to
  // 5 s for the terminal path.
  GoesSimProcess(const std::string& log_path, const std::vector<std::string>& args);
  ~GoesSimProcess();
  GoesSimProcess(const GoesSimProcess&) = delete;
  GoesSimProcess& operator=(const GoesSimProcess&) = delete;

  // Empty when the simulator did not start.
  const std::string& terminal() const { return terminal_; }
  // Everything the simulator received so far.
  std::string received() const;

 private:
  pid_t pid_ = -1;
  std::string log_path_;
  std::string terminal_;
};

}  // namespace morb::test
