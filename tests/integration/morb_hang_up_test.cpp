// A terminal that goes away without a hang-up signal reaching morb: started under
// setsid on a terminal of the test's own, whose far end the test then closes.
// The run ends as after SIGHUP, at once, with the transmitter's port let go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devices/pty_pair.hpp"
#include "goes/goes_config.hpp"
#include "goes/goes_sim_process.hpp"
#include "program/startup.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"

namespace morb {
namespace {

const std::string kMorb = MORB_BINARY_DIR "/morb";

// A Sutron on the simulator's terminal, enabled in CFSYS.CFG, no GPS receiver.
void write_station(const test::TempDir& dir, const std::string& tty) {
  test::Rig rig;
  rig.morb.system.word(6) = 1000;  // message_delay_ms
  rig.morb.system.word(9) = 1;     // goes_enabled
  dir.write("CFSYS.CFG", encode_system_config(rig.morb));
  GoesConfig g;
  test::sample_sutron_link(g);
  g.transmitter_state = kTransmitterEnabled;
  const auto bytes = encode_goes_config(g);
  dir.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
  dir.write("CFGPS.CFG", std::string(40, '\0'));
  dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + tty + "\"\n[clock]\nmode = \"virtual\"\n");
}

// A terminal of the test's own, 80 x 25.
struct OwnTerminal {
  OwnTerminal() {
    std::string error;
    EXPECT_TRUE(pty.open(error)) << error;
    winsize ws{25, 80, 0, 0};
    ioctl(pty.master_fd(), TIOCSWINSZ, &ws);
    fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
    pty.release_slave();
  }
  ~OwnTerminal() {
    if (fd >= 0) ::close(fd);
  }
  // What morb painted is read and dropped, so that its writes never stall.
  void drain() {
    char buf[4096];
    if (pty.is_open())
      while (read(pty.master_fd(), buf, sizeof buf) > 0) {
      }
  }
  PtyPair pty;
  int fd = -1;
};

// morb in a session of its own (no controlling terminal: nothing sends it
// SIGHUP), keyboard and screen on the given terminals, as "setsid morb" leaves it.
pid_t start_detached(const std::string& dir, const std::string& selector, int keyboard, int screen) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(keyboard, STDIN_FILENO);
    dup2(screen, STDOUT_FILENO);
    const int err = ::open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    setsid();
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("TERM", "xterm", 1);
    execl(kMorb.c_str(), "morb", selector.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  return pid;
}

struct HangUpCase {
  const char* legend;
  bool screen_goes_too;  // else only the keyboard's terminal: end of file on standard input
};

class MorbHangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(MorbHangUp, EndsAtOnceInOrderWithStatus129AndThePortFree) {
  // A transmitter that never answers: the run stays in its exchange with the port open.
  test::GoesSim sim({"--model", "sutron", "--silent"});
  ASSERT_FALSE(sim.tty().empty());
  test::TempDir dir;
  write_station(dir, sim.tty());
  const std::string cfgoes = dir.read("CFGOES.CFG");
  const std::string cfsys = dir.read("CFSYS.CFG");
  OwnTerminal screen;
  OwnTerminal keyboard_only;
  OwnTerminal& keyboard = GetParam().screen_goes_too ? screen : keyboard_only;
  const pid_t pid = start_detached(dir.path(), "4", keyboard.fd, screen.fd);
  ASSERT_GT(pid, 0);

  bool opened = false;
  for (int i = 0; i < 500 && !opened; ++i) {
    screen.drain();
    opened = sim.events_so_far().find("open") != std::string::npos;
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(opened) << "morb never opened the transmitter's port";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto gone = std::chrono::steady_clock::now();
  keyboard.pty.close();
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - gone < std::chrono::seconds(5)) {
    screen.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto took = std::chrono::steady_clock::now() - gone;
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "morb still ran 5 s after its terminal went";
  }
  EXPECT_LT(took, std::chrono::seconds(1));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 129);
  EXPECT_EQ(dir.read("stderr"),
            "morb: the terminal is gone: ended as on a hang-up\n"
            "morb: ended by signal 1 (SIGHUP)\n");
  const std::string events = sim.events();
  EXPECT_NE(events.find("open"), std::string::npos) << events;
  EXPECT_EQ(events.substr(events.rfind('\n', events.size() - 2) + 1), "close\n") << events;
  // Stopped before the end: nothing written back, nothing half written.
  EXPECT_EQ(dir.read("CFGOES.CFG"), cfgoes);
  EXPECT_EQ(dir.read("CFSYS.CFG"), cfsys);
}

INSTANTIATE_TEST_SUITE_P(Cases, MorbHangUp,
                         ::testing::Values(HangUpCase{"TheTerminalClosed", true},
                                           HangUpCase{"EndOfFileOnTheKeyboard", false}),
                         [](const auto& info) { return std::string(info.param.legend); });

}  // namespace
}  // namespace morb
