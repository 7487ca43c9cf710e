#include "goes/goes_sim_process.hpp"

#include <unistd.h>

#include <stdexcept>

#include "support/goes_samples.hpp"
#include "support/test_user.hpp"

namespace morb::test {

namespace {

std::vector<std::string> with_records(std::vector<std::string> args, const TempDir& dir) {
  for (const char* extra :
       {"--log", "sim.log", "--events", "sim.events", "--sent-log", "sim.sent", "--link", "transmitter"})
    args.push_back(extra[0] == '-' ? extra : dir.file(extra));
  return args;
}

}  // namespace

GoesSim::GoesSim(const std::vector<std::string>& args) : process_("goes-sim", with_records(args, dir_)) {
  // The program under test, as the test user, reaches the link through this directory.
  give_to_test_user(dir_.path());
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
