#pragma once
// The command interpreter: runs one operator command with the terminal handed over.
#include <string>

namespace morb {

class Display;

class Shell {
 public:
  virtual ~Shell() = default;
  // 0 when the interpreter ran (its own exit code is not looked at), 10 when no
  // interpreter can be found, another nonzero value when it could not be started.
  virtual int run(const std::string& command) = 0;
};

// $SHELL (or the configured one, or /bin/sh) started with -c.
class PosixShell : public Shell {
 public:
  PosixShell(std::string configured, Display* display)
      : configured_(std::move(configured)), display_(display) {}
  int run(const std::string& command) override;

 private:
  std::string configured_;
  Display* display_;
};

}  // namespace morb
