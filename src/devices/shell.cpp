#include "devices/shell.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "devices/operator_io.hpp"

namespace morb {

namespace {
constexpr int kNoInterpreter = 10;
}

int PosixShell::run(const std::string& command) {
  std::string shell = configured_;
  if (shell.empty()) {
    const char* env = std::getenv("SHELL");
    shell = env && *env ? env : "/bin/sh";
  }
  if (access(shell.c_str(), X_OK) != 0) return kNoInterpreter;
  if (display_) display_->suspend();
  int status = 0;
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execl(shell.c_str(), shell.c_str(), "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    status = errno;
  } else {
    int child = 0;
    while (waitpid(pid, &child, 0) < 0 && errno == EINTR) {
    }
  }
  if (display_) display_->resume();
  return status;
}

}  // namespace morb
