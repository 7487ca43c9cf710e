#include "goes/synergetics_message.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/message_loader.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

struct SynergeticsMessageTest : ::testing::Test {
  Transmitter& tx() { return transmitter_for(kModelSynergetics); }
  // Loads items through the interface into a transmitter whose free room is what
  // the last status read saw; 0 when it confirmed the load, else -1.
  int16_t load(int16_t message_number, const std::vector<std::string>& items) {
    const GoesConfig& g = r.morb().goes;
    r.peer->stored[0] = r.peer->stored[1] = 0;
    r.peer->status_lines[6] = fmt::format("{:4}{:4}125 2545 300", g.bathy_buffer_space, g.met_buffer_space);
    std::vector<MessageItem> loaded;
    for (const std::string& item : items) loaded.push_back({item});
    const int16_t length = loaded_length(r.link().goes, message_number, loaded);
    int16_t status = 0;
    status = value_of(tx().start_message(r.link(), message_number));
    if (status != 0) return status;
    for (size_t i = 0; i < items.size(); ++i) status = value_of(tx().put_item(r.link(), items[i], i + 1 == items.size()));
    return tx().end_message(r.link(), message_number, length).confirmed ? 0 : -1;
  }
  // Virtual time of the first byte written at or after offset in the written text.
  int64_t written_at(size_t offset) { return r.peer->port->written[offset].at_us; }

  SynergeticsMessageTest() {
    r.morb().goes.met_buffer_space = kMetUsableSize;  // both buffers empty
    r.morb().goes.bathy_buffer_space = kBathyUsableSize;
    r.morb().goes.met_physical_buffer_size = kMetUsableSize;
    r.morb().goes.bathy_physical_buffer_size = kBathyUsableSize;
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
    status = value_of(synergetics_select_buffer(rig.link(), c.number));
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
               {"no answer", 'R', true, " Waiting for an answer on port 0 (Hit ESC to abort)\n GOES in mode\n"}};
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.peer->mode = c.mode;
    rig.peer->silent = c.silent;
    // After the dialogue: the line reads take every key to look for ESC.
    rig.rig.keyboard.press('x', false, rig.now_us() + 100000000);
    int16_t status = 7;
    status = value_of(synergetics_select_buffer(rig.link(), 1));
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
  const size_t etx = w.find('\x03');
  // ETX, and 500 ms later the free room is asked ("l") to confirm the load.
  EXPECT_EQ(w.substr(etx), "\x03l\r");
  // Each item 100 ms after the one before.
  const size_t abc = w.find("ABC");
  EXPECT_EQ(written_at(abc) - written_at(abc - 5), 100000);
  EXPECT_EQ(written_at(etx + 1) - written_at(etx), 500000);
  EXPECT_EQ(written_at(etx) - written_at(w.find("99123")), 100000);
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
  EXPECT_EQ(tx().start_message(r.link(), 1), Status::kOk);
  EXPECT_EQ(tx().put_item(r.link(), "BBXX", true), Status::kOk);
  r.peer->port->refuse_writes = true;
  const LoadOutcome outcome = tx().end_message(r.link(), 1, 4);
  EXPECT_FALSE(outcome.confirmed);
  EXPECT_EQ(outcome.error_text, "The end of the text could not be written.");
}

}  // namespace
}  // namespace morb::test
