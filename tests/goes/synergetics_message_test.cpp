#include "goes/synergetics_message.hpp"

#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

struct SynergeticsMessageTest : ::testing::Test {
  Transmitter& tx() { return transmitter_for(kModelSynergetics); }
  // Loads items through the interface; returns the status.
  int16_t load(int16_t message_number, const std::vector<std::string>& items) {
    int16_t status = 0;
    tx().start_message(r.link(), message_number, status);
    if (status != 0) return status;
    for (size_t i = 0; i < items.size(); ++i) tx().put_item(r.link(), items[i], i + 1 == items.size(), status);
    tx().end_message(r.link(), status);
    return status;
  }
  // Virtual time of the first byte written at or after offset in the written text.
  int64_t written_at(size_t offset) { return r.peer->port->written[offset].at_us; }

  SynergeticsMessageTest() {
    r.morb().goes.met_buffer_space = kMetUsableSize;  // both buffers empty
    r.morb().goes.bathy_buffer_space = kBathyUsableSize;
  }

  SynergeticsRig r;
};

TEST_F(SynergeticsMessageTest, SelectsTheBufferInRunModeAndLeavesThePortOpen) {
  struct Case {
    int16_t number;
    const char* command;
  } cases[] = {{1, "ENTER.MET.TEXT"}, {2, "ENTER.BATHY.TEXT"}, {0, "ENTER.BATHY.TEXT"}};
  for (const auto& c : cases) {
    SynergeticsRig rig;
    int16_t status = 7;
    synergetics_select_buffer(rig.link(), c.number, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rig.written(), std::string("\r") + c.command + "\rDATA ");
    EXPECT_TRUE(rig.morb().com.com_is_open(0));
    EXPECT_NE(rig.screen().find(" GOES in mode R\n"), std::string::npos) << rig.screen();
    // 100 ms after the command, "DATA ", and 100 ms after that it returns.
    const auto& w = rig.peer->port->written;
    const size_t data = rig.written().find("DATA ");
    EXPECT_EQ(w[data].at_us - w[data - 1].at_us, 100000);
    EXPECT_EQ(rig.now_us() - w.back().at_us, 100000);
  }
}

TEST_F(SynergeticsMessageTest, OutOfRunModeNothingIsSentAndTheOperatorIsTold) {
  struct Case {
    const char* legend;
    char mode;
    bool silent;
    const char* shown;
  } cases[] = {{"set-up mode", 'S', false, " GOES in mode S"},
               {"power-on mode", 'P', false, " GOES in mode P"},
               {"no answer", 'R', true, " GOES in mode  "}};
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.peer->mode = c.mode;
    rig.peer->silent = c.silent;
    // After the dialogue: the line reads take every key to look for ESC.
    rig.rig.keyboard.press('x', false, rig.now_us() + 100000000);
    int16_t status = 7;
    synergetics_select_buffer(rig.link(), 1, status);
    EXPECT_EQ(status, -1) << c.legend;
    EXPECT_EQ(rig.written().find("ENTER"), std::string::npos) << c.legend;
    const std::string screen = rig.screen();
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.legend << screen;
    EXPECT_NE(screen.find("GOES is not in RUN mode.  Transmission aborted.\nHit any key to continue>"),
              std::string::npos)
        << c.legend << screen;
    EXPECT_EQ(rig.rig.keyboard.left(), 0u) << c.legend;
  }
}

TEST_F(SynergeticsMessageTest, ItemsFollowWithBlanksAndEndWithEtx) {
  EXPECT_EQ(load(1, {"BBXX", "ABC", "99123"}), 0);
  EXPECT_EQ(r.peer->met_text, "DATA BBXX ABC 99123");
  const std::string w = r.written();
  EXPECT_EQ(w.substr(w.size() - 1), "\x03");
  // Each item 100 ms after the one before; 500 ms after ETX the load returns.
  const size_t abc = w.find("ABC");
  EXPECT_EQ(written_at(abc) - written_at(abc - 5), 100000);
  EXPECT_EQ(r.now_us() - written_at(w.size() - 1), 500000);
  EXPECT_EQ(written_at(w.size() - 1) - written_at(w.find("99123")), 100000);
}

TEST_F(SynergeticsMessageTest, ABufferThatHoldsDataGetsALeadingBlank) {
  struct Case {
    int16_t number;
    int16_t met_space, bathy_space;
    std::string met_text, bathy_text;
  } cases[] = {
      {1, kMetUsableSize, 0, "DATA JJXX", ""},
      {1, 100, kBathyUsableSize, "DATA  JJXX", ""},
      {2, 100, kBathyUsableSize, "", "DATA JJXX"},
      {2, kMetUsableSize, 499, "", "DATA  JJXX"},
  };
  for (const auto& c : cases) {
    r.morb().goes.met_buffer_space = c.met_space;
    r.morb().goes.bathy_buffer_space = c.bathy_space;
    r.peer->met_text.clear();
    r.peer->bathy_text.clear();
    EXPECT_EQ(load(c.number, {"JJXX"}), 0);
    EXPECT_EQ(r.peer->met_text, c.met_text);
    EXPECT_EQ(r.peer->bathy_text, c.bathy_text);
  }
}

TEST_F(SynergeticsMessageTest, ControlBytesOfAnItemCanNotEndTheText) {
  EXPECT_EQ(load(2, {"AB\x03" "C", "D\rE"}), 0);
  EXPECT_EQ(r.peer->bathy_text, "DATA AB C D E");
}

TEST_F(SynergeticsMessageTest, AnEtxTheLineDoesNotTakeFailsTheLoad) {
  int16_t status = 0;
  tx().start_message(r.link(), 1, status);
  tx().put_item(r.link(), "BBXX", true, status);
  r.peer->port->refuse_writes = true;
  tx().end_message(r.link(), status);
  EXPECT_EQ(status, -1);
}

}  // namespace
}  // namespace morb::test
