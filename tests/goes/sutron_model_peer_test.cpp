// The Sutron dialogues against the transmitter simulator's own model, in-process
// and in virtual time: the bytes the model received, its opening and closing, the
// statuses and the fields stored in GoesConfig, the screen.
#include <gtest/gtest.h>

#include "goes/sim_peer_rig.hpp"
#include "goes/sutron_exchange.hpp"
#include "goes/sutron_sim_fixture.hpp"
#include "program/morb.hpp"

namespace morb::test {
namespace {

// Started with a station's CFGOES.CFG, the simulator reports the station's slots
// at once, as a transmitter set up earlier does.
TEST_F(SimTest, StartsWithTheSlotsOfAStation) {
  TempDir station;
  GoesConfig want;
  {
    SimPeerRig r({"--model", "sutron"});
    configure_slots(r);
    want = r.morb.goes;
  }
  const auto bytes = encode_goes_config(want);
  station.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
  SimPeerRig r({"--model", "sutron", "--slots", station.file("CFGOES.CFG")});
  ASSERT_EQ(query(r), 0) << r.screen.dump();
  const GoesConfig& g = r.morb.goes;
  EXPECT_EQ(slot_line(g, 1), slot_line(want, 1));
  EXPECT_EQ(slot_line(g, 2), slot_line(want, 2));
  EXPECT_EQ(g.met().channel, 123);
}

TEST_F(SimTest, LoadedMessageTakesRoomInItsBuffer) {
  SimPeerRig r({"--model", "sutron"});
  SimPeer& sim = r.sim;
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
    SimPeerRig r(c.options);
    SimPeer& sim = r.sim;
    EXPECT_EQ(ready(r), c.status) << c.options.at(0);
    EXPECT_EQ(r.morb.goes.last_error_code, c.last_error);
    EXPECT_EQ(sim.log(), "?\r");
  }
}

TEST_F(SimTest, BadRepliesAndAClockThatIsOff) {
  {
    SimPeerRig r({"--bad-reply", "?"});
    SimPeer& sim = r.sim;
    EXPECT_EQ(query(r), -1);
    EXPECT_EQ(sim.log(), "G\rS2\rS1\r?\r");
  }
  {
    SimPeerRig r({"--bad-reply", "G"});
    EXPECT_EQ(query(r), 0);
    EXPECT_EQ(r.morb.goes.transmitter_time, -1);
    EXPECT_EQ(r.clock.offset_us(), 0);
  }
  {
    SimPeerRig r({"--clock-offset", "100"});
    EXPECT_EQ(query(r), 0);
    EXPECT_NEAR(double(r.clock.offset_us()) / 1e6, 100.0, 1.5) << "the PC clock follows the transmitter";
    EXPECT_NE(r.screen.dump().find(" Setting PC clock from SUTRON clock."), std::string::npos);
  }
}

TEST_F(SimTest, SilentSimulatorIsRestartedFiveTimesThenGivenUp) {
  SimPeerRig r({"--silent"});
  SimPeer& sim = r.sim;
  MessageText reply;
  const int16_t status = sutron_exchange(r.link, "E0", reply.text.chars);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(sim.events(), repeat("open\nclose\n", 6));
  EXPECT_EQ(sim.log(), "");
}

// Half an answer, then nothing: the wait is said every 5 s and the operator's ESC
// ends it at the next poll, as a failed exchange. Only the first command went out.
TEST_F(SimTest, SimulatorFallingSilentMidAnswerIsShownAndEscEndsTheWait) {
  SimPeerRig r({"--mute-after", "1"});
  const int64_t t0 = r.clock.monotonic_us();
  r.goes.rig.keyboard.press(keys::kEsc, false, t0 + 11800000);  // "G" went at 3.5 s
  std::string at_esc;  // the listing clears the screen after the failure
  r.goes.rig.keyboard.on_read = [&] { at_esc = r.screen.dump(); };
  EXPECT_EQ(query(r), -1);
  EXPECT_EQ((r.clock.monotonic_us() - t0) / 1000, 12000);
  EXPECT_EQ(r.sim.log(), "G\r");
  EXPECT_NE(at_esc.find(" Waiting for an answer on port 0 (Hit ESC to abort)"), std::string::npos) << at_esc;
  EXPECT_NE(r.screen.dump().find(" Sutron GOES failed to respond with valid prompt."), std::string::npos);
  EXPECT_EQ(r.goes.rig.keyboard.left(), 0u);
}

}  // namespace
}  // namespace morb::test
