// "morb 4" through the driver with the product's steps, in virtual time: the
// station's files read, the status listing against a scripted Sutron, and the
// files written back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

#include "devices/exit_status.hpp"
#include "goes/goes_config.hpp"
#include "goes/sutron_peer.hpp"
#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "program/startup.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"

namespace morb::test {
namespace {

constexpr int kMessageDelayWord = 6;
constexpr int kGoesEnabledWord = 9;
constexpr int kReportModeWord = 11;
constexpr int kDisplayTypeWord = 24;

// A station directory whose transmitter port 0 is the scripted Sutron.
struct ListingStation {
  ListingStation() {
    Morb& m = rig.morb;
    m.system.word(kMessageDelayWord) = 2000;
    m.system.word(kGoesEnabledWord) = 1;
    m.system.word(kReportModeWord) = 1;  // left set by an earlier run
    m.system.word(kDisplayTypeWord) = 2;
    rig.dir.write("CFSYS.CFG", encode_system_config(m));
    GoesConfig g;
    sample_sutron_link(g);
    g.transmitter_state = kTransmitterEnabled;
    g.slots = {MessageSlot{"1234ABCD", 95, 1, 0, 1500, 1}, MessageSlot{"5678EF01", 97, 0, 0, 4500, 0}};
    g.bathy_physical_buffer_size = 500;
    g.met_physical_buffer_size = 426;
    const auto bytes = encode_goes_config(g);
    rig.dir.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
    rig.dir.write("CFGPS.CFG", std::string(40, '\0'));  // receiver kind 0: none
    m.com.plug(0x3F8, peer);
    // The key for the listing's pause, long after any wait of the exchange.
    rig.keyboard.press('x', false, 500000000);
    rig.keyboard.on_read = [this] { at_key = rig.screen.dump(); };
  }
  ino_t inode(const std::string& name) const {
    struct stat st{};
    stat(rig.dir.file(name).c_str(), &st);
    return st.st_ino;
  }
  int run(const char* selector) { return run_driver(rig.morb, product_steps(), selector); }

  Rig rig;
  std::shared_ptr<SutronPeer> peer = std::make_shared<SutronPeer>(rig.clock);
  std::string at_key;  // the screen when the operator's key was read
};

// The screen from the first line that starts with text, trailing blank lines dropped.
std::string screen_from(const std::string& screen, const std::string& text) {
  size_t at = screen.find("\n" + text);
  std::string s = at == std::string::npos ? screen : screen.substr(at + 1);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// A transmitter that never offers its prompt: the exchange gives up after 60
// polls (30 s), the listing says so, and the run still ends in order with the
// stored record written back as it was.
TEST(ListingRun, SilentSutronShowsTheFailureAndEndsInOrder) {
  ListingStation s;
  s.peer->silent = true;
  const std::string stored = s.rig.dir.read("CFGOES.CFG");
  const ino_t cfgoes_before = s.inode("CFGOES.CFG");
  EXPECT_EQ(s.run("4"), exit_status::kTransmitterFailed);
  EXPECT_EQ(s.rig.keyboard.left(), 0u);
  EXPECT_EQ(screen_from(s.at_key, " Restarted port 0"),
            " Restarted port 0 (Hit ESC to abort)\n"
            " Restarted port 0 (Hit ESC to abort)\n"
            " Restarted port 0 (Hit ESC to abort)\n"
            " Restarted port 0 (Hit ESC to abort)\n"
            " Restarted port 0 (Hit ESC to abort)\n"
            " Sutron GOES failed to respond with valid prompt.\n"
            "\n"
            "\n"
            " Transmitter in mode=  status flag=-1\n"
            " You should re-initialize GOES immediately\n"
            "Hit any key to continue>")
      << s.at_key;
  EXPECT_EQ(s.peer->port->written_text(), "");
  EXPECT_TRUE(s.peer->commands.empty());
  // Written back as it was: nothing was read.
  EXPECT_NE(s.inode("CFGOES.CFG"), cfgoes_before);
  EXPECT_EQ(s.rig.dir.read("CFGOES.CFG"), stored);
}

}  // namespace
}  // namespace morb::test
