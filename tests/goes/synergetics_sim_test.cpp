// The Synergetics dialogues against the transmitter simulator over a
// pseudo-terminal, in real time: the serial driver's tty device, the reader
// thread and the simulator's own clock.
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
#include "goes/synergetics_power_on.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

// The simulator running the Synergetics model, and a Morb in real time on it.
struct SimRig {
  explicit SimRig(const std::vector<std::string>& sim_args, std::string access_word = "KLOV*")
      : sim(with_model(sim_args)), rt(sim.tty()), morb(rt.morb), link(rt.link), clock(rt.clock), screen(rt.screen),
        printer(rt.printer) {
    morb.settings.access_word = std::move(access_word);
    GoesConfig& g = morb.goes;
    g.model = kModelSynergetics;
    g.name = "SYNERGETICS         ";
    morb.console.trace.open(ChannelDevice::Printer);
    morb.console.listing.open(ChannelDevice::Screen);
  }
  static std::vector<std::string> with_model(std::vector<std::string> args) {
    args.insert(args.begin(), {"--model", "synergetics", "--reset-delay", "100"});
    return args;
  }
  // Both slots transmit once a day, their next time an hour or two away, so no
  // transmit window is near while the test runs.
  void set_up_slots() {
    GoesConfig& g = morb.goes;
    const std::time_t now = std::time(nullptr);
    const int32_t hour = int32_t(now % 86400 / 3600);
    g.slots = {MessageSlot{"1234ABCD", 97, 0, 240000, (hour + 1) % 24 * 10000 + 1500, 1},
               MessageSlot{"XXXXXXXX", 101, 1, 240000, (hour + 2) % 24 * 10000, 0}};
  }

  GoesSim sim;
  RealTimeRig rt;
  Morb& morb;
  TransmitterLink& link;
  VirtualClock& clock;
  ScreenBuffer& screen;
  FakePrinter& printer;
};

TEST(SynergeticsSimulator, PowerOnResetsAndEntersSetupMode) {
  SimRig r({"--mode", "R"});
  int16_t status = 7;
  status = value_of(synergetics_power_on(r.link));
  EXPECT_EQ(status, 0) << r.printer.output;
  EXPECT_EQ(r.sim.log(), "\x18\x18\r\x18\x18\r\rSETUP\rKLOV*\r\r");
  EXPECT_NE(r.screen.dump().find(" GOES in setup mode."), std::string::npos);
  EXPECT_EQ(r.printer.output.find("KLOV*"), std::string::npos);
  EXPECT_FALSE(r.morb.com.com_is_open(0));
}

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

// Started with a station's CFGOES.CFG, the simulator is set up as that station's
// transmitter already is: the status read brings the station's slots back.
TEST(SynergeticsSimulator, StartsWithTheSlotsOfAStation) {
  TempDir station;
  GoesConfig want;
  {
    SimRig probe({"--mode", "R"});
    probe.set_up_slots();
    want = probe.morb.goes;
  }
  const auto bytes = encode_goes_config(want);
  station.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
  SimRig r({"--mode", "R", "--slots", station.file("CFGOES.CFG")});
  r.morb.goes.bathy_physical_buffer_size = 500;
  r.morb.goes.met_physical_buffer_size = 426;
  int16_t status = 7, difference = 0;
  status = value_of(goes_query_status(r.link, difference));
  ASSERT_EQ(status, 0) << r.printer.output;
  const GoesConfig& g = r.morb.goes;
  EXPECT_EQ(g.bathy().id, "1234ABCD");
  EXPECT_EQ(g.bathy().channel, 97);
  EXPECT_EQ(g.bathy().interval, 240000);
  EXPECT_EQ(g.bathy().time, want.bathy().time);
  EXPECT_EQ(g.bathy().enabled, 1);
  EXPECT_EQ(g.met().channel, 101);
  EXPECT_EQ(g.met().preamble, 1);
  EXPECT_EQ(g.met().enabled, 0);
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

TEST(SynergeticsSimulator, FaultsEndInTheirStatusWithThePortClosed) {
  struct Case {
    std::vector<std::string> args;
    const char* legend;
  } cases[] = {
      {{"--bad-reply", "l"}, "letters in the status answer"},
      {{"--short-status", "5"}, "the status answer breaks off"},
      {{"--mode-width", "5"}, "a mode line of five characters"},
      {{"--mode", "P"}, "power-on mode"},
      {{"--chatter", "60"}, "a transmitter that keeps talking"},
  };
  for (const auto& c : cases) {
    SimRig r(c.args);
      int16_t status = 7;
    int16_t difference = 99;
    const int64_t start = r.clock.monotonic_us();
    status = value_of(goes_query_status(r.link, difference));
    EXPECT_EQ(status, -1) << c.legend;
    EXPECT_FALSE(r.morb.com.com_is_open(0)) << c.legend;
    EXPECT_LT(r.clock.monotonic_us() - start, 40000000) << c.legend;
  }
}

TEST(SynergeticsSimulator, AMessageGoesIntoItsBufferAfterTheEscapeAsk) {
  SimRig r({"--mode", "R", "--press-escape", "1"});
  r.morb.goes.met_buffer_space = kMetUsableSize;  // empty: no leading blank
  r.morb.goes.met_physical_buffer_size = 426;
  r.morb.goes.bathy_physical_buffer_size = 500;
  Transmitter& tx = transmitter_of(r.link);
  int16_t status = 0;
  status = value_of(tx.start_message(r.link, 1));
  ASSERT_EQ(status, 0);
  status = value_of(tx.put_item(r.link, "BBXX", false));
  status = value_of(tx.put_item(r.link, "ABCDEFG", true));
  EXPECT_TRUE(tx.end_message(r.link, 1, 12).confirmed) << r.printer.output;
  r.morb.com.com_close(0, 0);
  // The free room read back after ETX confirms the text.
  EXPECT_EQ(r.sim.log(), "\r\x1b\rENTER.MET.TEXT\rDATA BBXX ABCDEFG\x03l\r");

  int16_t difference = 99;
  status = value_of(goes_query_status(r.link, difference));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(r.morb.goes.met_buffer_space, 426 - 12);
  EXPECT_EQ(r.morb.goes.bathy_buffer_space, 500);
}

TEST(SynergeticsSimulator, AWrongAccessWordIsRefused) {
  SimRig r({"--mode", "R", "--access-word", "OTHER"});
  int16_t status = 7;
  status = value_of(synergetics_power_on(r.link));
  EXPECT_EQ(status, -1);
  EXPECT_NE(r.sim.log().find("\rSETUP\rKLOV*\r\r"), std::string::npos);
}

}  // namespace
}  // namespace morb::test
