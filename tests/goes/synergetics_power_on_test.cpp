#include "goes/synergetics_power_on.hpp"

#include <gtest/gtest.h>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "goes/synergetics_test_rig.hpp"

namespace morb::test {
namespace {

const std::string kReset = "\x18\x18\r";

struct SynergeticsPowerOnTest : ::testing::Test {
  int16_t run() {
    int16_t status = 7;
    status = value_of(synergetics_power_on(r.link()));
    return status;
  }
  int64_t elapsed_ms() { return (r.now_us() - start_us) / 1000; }
  // True when the texts stand on the screen in this order.
  bool screen_shows(const std::vector<std::string>& texts) {
    const std::string screen = r.screen();
    size_t at = 0;
    for (const std::string& t : texts) {
      at = screen.find(t, at);
      if (at == std::string::npos) {
        ADD_FAILURE() << "missing \"" << t << "\" in\n" << screen;
        return false;
      }
      at += t.size();
    }
    return true;
  }

  SynergeticsRig r;
  int64_t start_us = r.now_us();
};

TEST_F(SynergeticsPowerOnTest, ResetsTwiceWaitsAndEntersSetupMode) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(r.written(), kReset + kReset + "\rSETUP\rKLOV*\r\r");
  EXPECT_EQ(r.peer->mode, 'S');
  EXPECT_FALSE(r.morb().com.com_is_open(0));
  // Two resets answered after 20 ms, 3 s, the mode line, 5 s, the drain (1 s, a
  // 3 s line time-out for the line feed, 1 s), SETUP and the word, the mode line
  // and its drain.
  EXPECT_EQ(elapsed_ms(), 20 + 20 + 3000 + 20 + 5000 + 5000 + 20 + 20 + 20 + 5000);
  EXPECT_NE(r.rig.screen.row_text(7).find(kSynergeticsPowerOnTitle), std::string::npos);
  EXPECT_EQ(r.rig.screen.row_text(1).substr(0, 23), "ESC to abort           ");
  EXPECT_TRUE(screen_shows({"Started port.",
                            "Sending reset, ACTIVE light should be ON.  Up to 15 second wait.",
                            "Sending reset, ACTIVE light should be ON.  Up to 15 second wait.",
                            "Reset has been sent twice.  3 second wait.",
                            " GOES in power on mode.  5 second wait.", " Beginning GOES setup.",
                            " GOES in setup mode."}));
}

TEST_F(SynergeticsPowerOnTest, TheAccessWordStaysOffTraceAndScreen) {
  SynergeticsRig rig("SECRET9");
  rig.peer->access_word = "SECRET9";
  rig.morb().console.trace.open(ChannelDevice::Screen);
  int16_t status = 7;
  status = value_of(synergetics_power_on(rig.link()));
  EXPECT_EQ(status, 0);
  EXPECT_NE(rig.written().find("\rSETUP\rSECRET9\r"), std::string::npos);
  EXPECT_EQ(rig.screen().find("SECRET9"), std::string::npos);
  EXPECT_NE(rig.screen().find(" send string |*****|"), std::string::npos);
}

TEST_F(SynergeticsPowerOnTest, ASecondRoundOfResetsMayBringPowerOnMode) {
  struct Case {
    int resets_needed;
    int16_t status;
    std::string written;
  } cases[] = {
      {3, 0, kReset + kReset + "\r" + kReset + kReset + "\rSETUP\rKLOV*\r\r"},
      {5, -1, kReset + kReset + "\r" + kReset + kReset + "\r"},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.peer->resets_needed = c.resets_needed;
    int16_t status = 7;
    status = value_of(synergetics_power_on(rig.link()));
    EXPECT_EQ(status, c.status) << c.resets_needed;
    EXPECT_EQ(rig.written(), c.written) << c.resets_needed;
  }
}

TEST_F(SynergeticsPowerOnTest, EscAtAnyWaitAbortsBeforeTheNextStep) {
  struct Case {
    const char* legend;
    int64_t esc_at_ms;
    std::string written;
  } cases[] = {
      {"during the 3 s wait", 1000, kReset + kReset},
      {"during the 5 s wait", 4000, kReset + kReset + "\r"},
      {"during the drain", 8500, kReset + kReset + "\r"},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.rig.keyboard.press(keys::kEsc, false, rig.now_us() + c.esc_at_ms * 1000);
    int16_t status = 7;
    status = value_of(synergetics_power_on(rig.link()));
    EXPECT_EQ(status, -1) << c.legend;
    EXPECT_EQ(rig.written(), c.written) << c.legend;
  }
}

TEST_F(SynergeticsPowerOnTest, EscDuringAResetCommandAbortsIt) {
  r.peer->silent = true;
  r.rig.keyboard.press(keys::kEsc, false, start_us + 1000000);
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(r.written(), kReset);
  EXPECT_EQ(elapsed_ms(), 3000);
}

TEST_F(SynergeticsPowerOnTest, AWrongAccessWordLeavesItOutOfSetupMode) {
  r.peer->access_word = "OTHER";
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(r.peer->mode, 'P');
  EXPECT_EQ(r.written(), kReset + kReset + "\rSETUP\rKLOV*\r\r");
}

TEST_F(SynergeticsPowerOnTest, SilentTransmitterFailsWithinItsBounds) {
  r.peer->silent = true;
  EXPECT_EQ(run(), -1);
  // Per round: two resets of five 3 s reads, 3 s, ten 3 s mode tries.
  EXPECT_EQ(elapsed_ms(), 2 * (2 * 15000 + 3000 + 30000));
}

}  // namespace
}  // namespace morb::test
