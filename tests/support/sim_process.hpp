#pragma once
// A device simulator (tools/<name>) started for one test: it prints the path of
// its pseudo-terminal on its first output line and ends on SIGTERM.
#include <sys/types.h>

#include <string>
#include <vector>

namespace morb::test {

class SimProcess {
 public:
  // Starts the built tool name with args; throws when it does not print its
  // terminal's path within 5 s.
  SimProcess(const std::string& name, const std::vector<std::string>& args);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  const std::string& tty() const { return tty_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string tty_;
};

}  // namespace morb::test
