#pragma once
// A real gpsd started for one test: foreground, read-only, on a private port,
// reading one device (a simulator's pseudo-terminal). Where gpsd is not
// installed or does not start, running() is false and why() says so.
#include <sys/types.h>

#include <string>

namespace morb::test {

class GpsdProcess {
 public:
  explicit GpsdProcess(const std::string& device);
  ~GpsdProcess();
  GpsdProcess(const GpsdProcess&) = delete;
  GpsdProcess& operator=(const GpsdProcess&) = delete;

  bool running() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string why_;
};

}  // namespace morb::test
