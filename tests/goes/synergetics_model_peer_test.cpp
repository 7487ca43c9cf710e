// The Synergetics dialogues against the transmitter simulator's own model,
// in-process and in virtual time: the bytes the model received, the statuses, the
// fields stored, the screen and the trace, the port left closed.
#include <gtest/gtest.h>

#include "goes/goes_query_status.hpp"
#include "goes/sim_peer_rig.hpp"
#include "goes/synergetics_power_on.hpp"
#include "goes/synergetics_sim_setup.hpp"
#include "goes/transmitter.hpp"
#include "program/morb.hpp"

namespace morb::test {
namespace {

// The Synergetics model in-process, and a Morb in virtual time on it.
struct SimRig : SimPeerRig {
  explicit SimRig(const std::vector<std::string>& sim_args, std::string access_word = "KLOV*")
      : SimPeerRig(synergetics_sim_args(sim_args)) {
    set_up_synergetics(morb, std::move(access_word));
  }
  // The model's clock is the rig's host time.
  void set_up_slots() { set_up_daily_slots(morb.goes, clock.host_utc_us() / 1000000); }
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

// Both resets answered, then half the mode line and nothing more: the wait is
// said, and the operator's ESC ends the power-on at the end of the try it falls
// in, with no second round of resets.
TEST(SynergeticsSimulator, FallingSilentInThePowerOnIsShownAndEscEndsIt) {
  SimRig r({"--mode", "R", "--mute-after", "3"});
  const int64_t t0 = r.clock.monotonic_us();
  r.goes.rig.keyboard.press(keys::kEsc, false, t0 + 10000000);
  int16_t status = 7;
  status = value_of(synergetics_power_on(r.link));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(r.sim.log(), "\x18\x18\r\x18\x18\r\r\r\r");
  EXPECT_EQ((r.clock.monotonic_us() - t0) / 1000, 12200) << r.printer.output;
  EXPECT_NE(r.screen.dump().find(" Waiting for an answer on port 0 (Hit ESC to abort)"), std::string::npos)
      << r.screen.dump();
  EXPECT_EQ(r.goes.rig.keyboard.left(), 0u);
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
