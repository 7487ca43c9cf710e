// The Sutron transmitter simulator over a pseudo-terminal, in real time: the real
// initialisation and status read through the tty path (the bytes the simulator
// received, its opening and closing, the fields stored in GoesConfig), a program
// that outlives its simulator, and a quick reopening of the terminal. The rest of
// the dialogues run against the same model in virtual time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>

#include "program/morb.hpp"
#include "goes/goes_initialise.hpp"
#include "goes/goes_query_status.hpp"
#include "goes/goes_sim_process.hpp"
#include "goes/sutron_sim_fixture.hpp"
#include "goes/sutron_exchange.hpp"
#include "goes/sutron_setup.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

TEST_F(SimTest, InitialisationThenStatusReadBack) {
  GoesSim sim({"--model", "sutron", "--battery", "118", "--forward", "40", "--reflected", "2"});
  RealTimeRig r(sim.tty());
  configure_slots(r);
  int16_t status = -5;
  status = value_of(goes_initialise(r.link));
  ASSERT_EQ(status, 0) << r.screen.dump();
  const GoesConfig set = r.morb.goes;

  const std::string log = sim.log();
  const std::string head = "E0\r" + slot_line(set, 1) + "\r" + slot_line(set, 2) + "\r";
  ASSERT_EQ(log.substr(0, head.size()), head);
  EXPECT_TRUE(std::regex_match(log.substr(head.size()),
                               std::regex("G[0-2][0-9] [0-5][0-9] [ 1-5][0-9]\rG\rC1\rC2\rE1\r")))
      << log;
  EXPECT_EQ(sim.events(), repeat("open\nclose\n", 8));

  ASSERT_EQ(query(r), 0) << r.screen.dump();
  const GoesConfig& g = r.morb.goes;
  EXPECT_EQ(sim.log().substr(log.size()), "G\rS2\rS1\r?\r");
  EXPECT_EQ(g.bathy().id, set.bathy().id);
  EXPECT_EQ(g.bathy().time, set.bathy().time);
  EXPECT_EQ(g.bathy().interval, set.bathy().interval);
  EXPECT_EQ(g.bathy().channel, 97);
  EXPECT_EQ(g.bathy().enabled, 1);
  EXPECT_EQ(g.met().id, set.met().id);
  EXPECT_EQ(g.met().time, set.met().time);
  EXPECT_EQ(g.met().interval, 60000);
  EXPECT_EQ(g.met().channel, 123);
  EXPECT_EQ(g.met().preamble, 1);
  EXPECT_EQ(g.met().enabled, 0);
  EXPECT_EQ(g.battery, 118);
  EXPECT_EQ(g.forward_power, 40);
  EXPECT_EQ(g.reflected_power, 2);
  EXPECT_EQ(g.transmitter_state, 1);
  EXPECT_EQ(g.bathy_buffer_space, 500);
  EXPECT_EQ(g.met_buffer_space, 426);
  EXPECT_EQ(g.last_error_code, 0);
  // The set-up set the transmitter clock from the PC clock: at the read, the two
  // agreed within 2 s (the PC clock was left alone), three exchanges ago.
  EXPECT_EQ(r.clock.offset_us(), 0);
  const int64_t pc = r.clock.utc_us() / 1000000 % 86400;
  const int64_t tx = g.transmitter_time / 10000 * 3600 + g.transmitter_time / 100 % 100 * 60 +
                     g.transmitter_time % 100;
  EXPECT_LE(std::abs(pc - tx), 6) << g.transmitter_time;
}

// A program that outlives its simulator (a test that ended or crashed while the
// program still restarted its port) must never reach another test's simulator:
// a freed pseudo-terminal number goes at once to the next terminal opened on the
// machine. Each simulator is named through a link of its own, gone with it.
TEST_F(SimTest, AProgramThatOutlivesItsSimulatorNeverReachesTheNextOne) {
  auto first = std::make_unique<GoesSim>(std::vector<std::string>{"--model", "sutron"});
  RealTimeRig r(first->tty());
  first.reset();
  GoesSim next({"--model", "sutron"});
  MessageText reply;
  const int16_t status = sutron_exchange(r.link, "E0", reply.text.chars);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(next.log(), "");
  EXPECT_EQ(next.events(), "");
}

// The far end of the simulator's terminal, opened raw as the program opens it.
class RawLine {
 public:
  explicit RawLine(const std::string& tty) : fd_(open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
  }
  ~RawLine() { close(fd_); }
  RawLine(const RawLine&) = delete;
  RawLine& operator=(const RawLine&) = delete;
  bool is_open() const { return fd_ >= 0; }
  bool send(const std::string& bytes) { return write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size()); }
  // What came until text and one character more (the error code after a
  // prompt), or until timeout_ms passed.
  std::string read_through(const std::string& text, int timeout_ms = 3000) {
    std::string got;
    for (int waited = 0; waited < timeout_ms; waited += 20) {
      const size_t at = got.find(text);
      if (at != std::string::npos && got.size() > at + text.size()) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[512];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) got.append(buf, size_t(n));
      }
    }
    return got;
  }

 private:
  int fd_;
};

// A load that meets a quick close and reopening of the port (a port restart on a
// busy machine, the simulator stopped meanwhile) is stored once: whether it went
// out just before the close or just after the reopening, the free room read back
// afterwards has fallen by its length once.
TEST(SutronSimulator, ALoadAtAQuickReopeningIsStoredOnce) {
  const std::string prompt(kSutronPrompt);
  const std::string load = "L1" + std::string(105, 'J') + "\r";
  for (const bool after_reopening : {false, true}) {
    SCOPED_TRACE(after_reopening ? "sent after the reopening" : "sent before the close");
    GoesSim sim({"--model", "sutron"});
    auto first = std::make_unique<RawLine>(sim.tty());
    ASSERT_TRUE(first->is_open());
    ASSERT_NE(first->read_through(prompt).find(prompt), std::string::npos);
    ASSERT_EQ(kill(sim.pid(), SIGSTOP), 0);
    if (!after_reopening) {
      ASSERT_TRUE(first->send(load));
    }
    first.reset();
    RawLine second(sim.tty());
    ASSERT_TRUE(second.is_open());
    if (after_reopening) {
      ASSERT_TRUE(second.send(load));
    }
    ASSERT_EQ(kill(sim.pid(), SIGCONT), 0);
    // The new opening's prompt (and any answer to the load), then the room.
    second.read_through(prompt);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second.read_through(prompt, 100);
    ASSERT_TRUE(second.send("?\r"));
    const std::string answer = second.read_through(prompt);
    const size_t end = answer.find("\r\n" + prompt);
    ASSERT_NE(end, std::string::npos) << answer;
    ASSERT_GE(end, 31u) << answer;
    const std::string status = answer.substr(end - 31, 31);
    EXPECT_EQ(status.substr(16, 3), "395") << status;
    const std::string log = sim.log();
    EXPECT_EQ(log.find(load), log.rfind(load)) << log;
  }
}

}  // namespace
}  // namespace morb::test
