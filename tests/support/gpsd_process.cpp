#include "support/gpsd_process.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace morb::test {

namespace {

// A port nobody listens on now (the kernel's choice for a socket bound to 0).
int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  if (s >= 0) close(s);
  return port;
}

bool accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) close(s);
  return ok;
}

std::string gpsd_path() {
  for (const char* p : {"/usr/sbin/gpsd", "/usr/bin/gpsd", "/usr/local/sbin/gpsd"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

}  // namespace

GpsdProcess::GpsdProcess(const std::string& device) {
  const std::string gpsd = gpsd_path();
  if (gpsd.empty()) {
    why_ = "gpsd is not installed (Debian package gpsd)";
    return;
  }
  port_ = free_port();
  if (port_ == 0) {
    why_ = "no free local port for gpsd";
    return;
  }
  // -N foreground, -n read the device without waiting for a client, -b never
  // write to the device, -S the private port.
  std::vector<std::string> argv = {gpsd, "-N", "-n", "-b", "-S", std::to_string(port_), device};
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::vector<char*> c;
    for (auto& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    execv(c[0], c.data());
    _exit(127);
  }
  for (int i = 0; i < 50; ++i) {
    if (accepts(port_)) return;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      why_ = "gpsd ended at once (status " + std::to_string(WEXITSTATUS(st)) + ")";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  why_ = "gpsd did not listen on port " + std::to_string(port_) + " within 5 s";
}

GpsdProcess::~GpsdProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace morb::test
