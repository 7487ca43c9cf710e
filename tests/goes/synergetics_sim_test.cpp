// The Synergetics transmitter simulator over a pseudo-terminal, in real time: the
// set-up and status read through the serial driver's tty device, the reader thread
// and the simulator's own clock, and a quick reopening of the terminal. The rest
// of the dialogues run against the same model in virtual time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>

#include "program/morb.hpp"
#include "goes/goes_initialise.hpp"
#include "goes/goes_query_status.hpp"
#include "goes/goes_sim_process.hpp"
#include "goes/synergetics_sim_setup.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

// The simulator running the Synergetics model, and a Morb in real time on it.
struct SimRig {
  explicit SimRig(const std::vector<std::string>& sim_args, std::string access_word = "KLOV*")
      : sim(synergetics_sim_args(sim_args)), rt(sim.tty()), morb(rt.morb), link(rt.link), clock(rt.clock),
        screen(rt.screen), printer(rt.printer) {
    set_up_synergetics(morb, std::move(access_word));
  }
  // The simulator's clock is the host's.
  void set_up_slots() { set_up_daily_slots(morb.goes, std::time(nullptr)); }

  GoesSim sim;
  RealTimeRig rt;
  Morb& morb;
  TransmitterLink& link;
  VirtualClock& clock;
  ScreenBuffer& screen;
  FakePrinter& printer;
};

TEST(SynergeticsSimulator, SetUpSlotsAndClockThenReadThemBack) {
  SimRig r({"--mode", "S", "--no-clock", "--bathy-size", "520"});
  r.set_up_slots();
  const int32_t bathy_time = r.morb.goes.bathy().time;
  int16_t status = 7;
  status = value_of(goes_setup(r.link));
  ASSERT_EQ(status, 0) << r.printer.output;
  const std::string sent = r.sim.log();
  EXPECT_NE(sent.find("\rIB 1234ABCD\r097 CB\r0 PB\r24 00 00 FB\r"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("IM "), std::string::npos) << "the MET slot has no ID";
  EXPECT_NE(sent.find("\rMET.OFF\r"), std::string::npos);
  EXPECT_TRUE(sent.ends_with(" T\rS\rR\r")) << sent;
  EXPECT_NE(r.screen.dump().find("BATHY 1234ABCD CH 097 NEXT"), std::string::npos) << r.screen.dump();

  // The simulator now reports what it was given; its clock runs from the PC's.
  r.morb.goes = GoesConfig{.port = 0, .line_rate = 9600, .parity = 4, .stop_bits = 1, .data_bits = 8,
                           .model = kModelSynergetics};
  r.morb.goes.bathy_physical_buffer_size = 520;
  r.morb.goes.met_physical_buffer_size = 426;
  int16_t difference = 99;
  status = value_of(goes_query_status(r.link, difference));
  ASSERT_EQ(status, 0) << r.printer.output;
  const GoesConfig& g = r.morb.goes;
  EXPECT_EQ(g.bathy().id, "1234ABCD");
  EXPECT_EQ(g.bathy().channel, 97);
  EXPECT_EQ(g.bathy().interval, 240000);
  EXPECT_EQ(g.bathy().time, bathy_time);
  EXPECT_EQ(g.bathy().enabled, 1);
  EXPECT_EQ(g.met().id, "XXXXXXXX");
  EXPECT_EQ(g.met().channel, -1);
  EXPECT_EQ(g.met().enabled, 0);
  EXPECT_EQ(g.transmitter_state, kTransmitterEnabled);
  EXPECT_EQ(g.bathy_buffer_space, 500);
  EXPECT_EQ(g.met_buffer_space, 426);
  EXPECT_EQ(g.battery, 125);
  EXPECT_EQ(g.temperature, 25);
  EXPECT_LE(std::abs(difference), 2) << "the transmitter clock was set from the PC clock";
  EXPECT_EQ(r.clock.offset_us(), 0) << "no PC clock setting was needed";
}

// A port closed and opened again before the simulator looks (a busy machine): what
// was sent after the new opening is answered there, not lost with the old one.
TEST(SynergeticsSimulator, BytesAfterAQuickReopeningAreAnsweredThere) {
  GoesSim sim({"--model", "synergetics"});
  ASSERT_EQ(kill(sim.pid(), SIGSTOP), 0);
  int first = open(sim.tty().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(first, 0);
  ASSERT_EQ(write(first, "\r", 1), 1);
  close(first);
  int second = open(sim.tty().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(second, 0);
  termios t{};
  tcgetattr(second, &t);
  cfmakeraw(&t);
  tcsetattr(second, TCSANOW, &t);
  ASSERT_EQ(write(second, "\r", 1), 1);
  ASSERT_EQ(kill(sim.pid(), SIGCONT), 0);
  std::string got;
  for (int waited = 0; waited < 3000 && got.find("[R]>") == std::string::npos; waited += 20) {
    pollfd p{second, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[256];
      const ssize_t n = read(second, buf, sizeof buf);
      if (n > 0) got.append(buf, size_t(n));
    }
  }
  close(second);
  EXPECT_NE(got.find("[R]>"), std::string::npos) << got;
}

}  // namespace
}  // namespace morb::test
