// The real initialisation and status read against the transmitter simulator over
// a pseudo-terminal, in real time: the bytes the simulator received and the
// fields stored in GoesConfig.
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
#include "goes/sutron_exchange.hpp"
#include "goes/sutron_setup.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct SimTest : ::testing::Test {
  // Slots whose transmissions are far from now (the window guard never holds us).
  void configure_slots(RealTimeRig& r) {
    const int64_t now = r.clock.utc_us() / 1000000 % 86400;
    auto hhmmss = [](int64_t s) { return int32_t(s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60); };
    GoesConfig& g = r.morb.goes;
    g.slots = {MessageSlot{"1234ABCD", 97, 0, 30000, hhmmss((now + 5400) % 86400), 1},
               MessageSlot{"5678EF01", 123, 1, 60000, hhmmss((now + 9000) % 86400), 0}};
  }
  static std::string slot_line(const GoesConfig& g, int buffer) {
    return buffer == 1 ? sutron_buffer_line(1, g.bathy().id, g.bathy().time, g.bathy().interval,
                                            g.bathy().channel, g.bathy().preamble, g.bathy().enabled)
                       : sutron_buffer_line(2, g.met().id, g.met().time, g.met().interval, g.met().channel,
                                            g.met().preamble, g.met().enabled);
  }
  static int16_t query(RealTimeRig& r) {
    int16_t status = -5, difference = -5;
    status = value_of(goes_query_status(r.link, difference));
    return status;
  }
  static int16_t ready(RealTimeRig& r) {
    return value_of(transmitter_of(r.link).check_ready(r.link).status);
  }
};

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

// Started with a station's CFGOES.CFG, the simulator reports the station's slots
// at once, as a transmitter set up earlier does.
TEST_F(SimTest, StartsWithTheSlotsOfAStation) {
  TempDir station;
  GoesConfig want;
  {
    GoesSim probe({"--model", "sutron"});
    RealTimeRig r(probe.tty());
    configure_slots(r);
    want = r.morb.goes;
  }
  const auto bytes = encode_goes_config(want);
  station.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
  GoesSim sim({"--model", "sutron", "--slots", station.file("CFGOES.CFG")});
  RealTimeRig r(sim.tty());
  ASSERT_EQ(query(r), 0) << r.screen.dump();
  const GoesConfig& g = r.morb.goes;
  EXPECT_EQ(slot_line(g, 1), slot_line(want, 1));
  EXPECT_EQ(slot_line(g, 2), slot_line(want, 2));
  EXPECT_EQ(g.met().channel, 123);
}

TEST_F(SimTest, LoadedMessageTakesRoomInItsBuffer) {
  GoesSim sim({"--model", "sutron"});
  RealTimeRig r(sim.tty());
  r.morb.goes.met_buffer_space = kMetUsableSize;
  r.morb.goes.met_physical_buffer_size = kMetUsableSize;
  r.morb.goes.bathy_physical_buffer_size = kBathyUsableSize;
  Transmitter& t = transmitter_of(r.link);
  int16_t status = 0;
  status = value_of(t.start_message(r.link, 1));
  status = value_of(t.put_item(r.link, "BBXX", false));
  status = value_of(t.put_item(r.link, "12345", true));
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(t.end_message(r.link, 1, 10).confirmed);
  EXPECT_EQ(sim.log(), "L2BBXX 12345\r?\r");  // the load, and the free room read back
  ASSERT_EQ(query(r), 0);
  EXPECT_EQ(r.morb.goes.met_buffer_space, kMetUsableSize - 10);
  EXPECT_EQ(r.morb.goes.bathy_buffer_space, kBathyUsableSize);
}

TEST_F(SimTest, ReadinessAsTheSimulatorIsToldToAnswer) {
  struct Case {
    std::vector<std::string> options;
    int16_t status;
    int16_t last_error;
  } cases[] = {
      {{}, 0, 0},
      {{"--pos31", "0"}, 1, 0},
      {{"--disabled"}, 1, 0},
      {{"--error", "6"}, 0, 6},
      {{"--split-prompt", "700"}, 0, 0},
  };
  for (const auto& c : cases) {
    GoesSim sim(c.options);
    RealTimeRig r(sim.tty());
    EXPECT_EQ(ready(r), c.status) << c.options.at(0);
    EXPECT_EQ(r.morb.goes.last_error_code, c.last_error);
    EXPECT_EQ(sim.log(), "?\r");
  }
}

TEST_F(SimTest, BadRepliesAndAClockThatIsOff) {
  {
    GoesSim sim({"--bad-reply", "?"});
    RealTimeRig r(sim.tty());
    EXPECT_EQ(query(r), -1);
    EXPECT_EQ(sim.log(), "G\rS2\rS1\r?\r");
  }
  {
    GoesSim sim({"--bad-reply", "G"});
    RealTimeRig r(sim.tty());
    EXPECT_EQ(query(r), 0);
    EXPECT_EQ(r.morb.goes.transmitter_time, -1);
    EXPECT_EQ(r.clock.offset_us(), 0);
  }
  {
    GoesSim sim({"--clock-offset", "100"});
    RealTimeRig r(sim.tty());
    EXPECT_EQ(query(r), 0);
    EXPECT_NEAR(double(r.clock.offset_us()) / 1e6, 100.0, 1.5) << "the PC clock follows the transmitter";
    EXPECT_NE(r.screen.dump().find(" Setting PC clock from SUTRON clock."), std::string::npos);
  }
}

TEST_F(SimTest, SilentSimulatorIsRestartedFiveTimesThenGivenUp) {
  GoesSim sim({"--silent"});
  RealTimeRig r(sim.tty());
  MessageText reply;
  const int16_t status = sutron_exchange(r.link, "E0", reply.text.chars);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(sim.events(), repeat("open\nclose\n", 6));
  EXPECT_EQ(sim.log(), "");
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
