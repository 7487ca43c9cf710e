#include "goes/goes_sim_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/goes_samples.hpp"

namespace morb::test {

GoesSim::GoesSim(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {MORB_BINARY_DIR "/goes-sim"};
  argv.insert(argv.end(), args.begin(), args.end());
  for (const char* extra : {"--log", "sim.log", "--events", "sim.events"})
    argv.push_back(extra[0] == '-' ? extra : dir_.file(extra));
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> c;
    for (auto& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    execv(c[0], c.data());
    _exit(127);
  }
  close(out[1]);
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
    char buf[256];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, size_t(n));
  }
  close(out[0]);
  if (line.find('\n') == std::string::npos) throw std::runtime_error("goes-sim did not start: " + line);
  tty_ = line.substr(0, line.find('\n'));
}

GoesSim::~GoesSim() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string GoesSim::events() const {
  auto count = [](const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text = dir_.read("sim.events");
    if (count(text, "open") == count(text, "close")) break;
    usleep(10000);
  }
  return text;
}

Settings RealTimeRig::settings_for(const std::string& tty) {
  Settings s;
  s.ports[0x3F8] = tty;
  return s;
}

RealTimeRig::RealTimeRig(const std::string& tty) : morb(platform, settings_for(tty)) {
  GoesConfig& g = morb.goes;
  sample_sutron_link(g);
  g.bathy_physical_buffer_size = kBathyUsableSize;
  g.met_physical_buffer_size = kMetUsableSize;
}

}  // namespace morb::test
