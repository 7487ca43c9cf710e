#include "goes/message_loader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/morb.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/sutron_status_answers.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

constexpr int kGoesEnabledWord = 9;

// A Sutron transmitter whose "?" answer reports the given free room.
struct LoadBench {
  LoadBench() {
    ready_to_load(r, 1500, 480, 426);
  }
  void room(int bathy, int met) { answer_status_reads(*r.peer, bathy, met); }
  // The commands that went to the transmitter after the status listing.
  std::vector<std::string> load_commands() const {
    std::vector<std::string> out;
    for (const auto& c : r.peer->commands)
      if (c.rfind("L", 0) == 0) out.push_back(c);
    return out;
  }
  GoesRig r;
};

struct RoomCase {
  const char* legend;
  int16_t message_number;
  int16_t length;
  int bathy_room, met_room;
  int16_t status;
};

class PrepareSend : public ::testing::TestWithParam<RoomCase> {};

TEST_P(PrepareSend, ComparesTheLengthWithTheSlotsRoom) {
  const RoomCase& c = GetParam();
  LoadBench b;
  b.room(c.bathy_room, c.met_room);
  const bool refused = c.status != goes_status::kOk;
  if (refused) b.r.rig.keyboard.type("x");
  int16_t status = 42;
  const int64_t start = b.r.rig.clock.monotonic_us();
  goes_prepare_send(b.r.link(), c.message_number == 1 ? "MET" : "BATHY", c.message_number, c.length, status);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
  const std::string screen = b.r.screen();
  const int room = c.message_number == 1 ? c.met_room : c.bathy_room;
  char needed[80];
  std::snprintf(needed, sizeof needed, " Buffer space needed is:%4d   Available is:%4d", c.length, room);
  if (!refused) {
    EXPECT_NE(screen.find("Sending message to transmitter."), std::string::npos) << screen;
    EXPECT_EQ(b.r.rig.speaker.tones, 0);
    // The message delay is waited out before the title.
    EXPECT_GE(b.r.rig.clock.monotonic_us() - start, 1500000);
    return;
  }
  EXPECT_NE(screen.find(std::string(needed) + "\n\n\nInadequate space buffer.\n\n"
                                               "Transmission aborted. Hit any key to continue>"),
            std::string::npos)
      << screen;
  EXPECT_EQ(b.r.rig.speaker.tones, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PrepareSend,
    ::testing::Values(RoomCase{"met_equal_length_fits", 1, 142, 480, 142, goes_status::kOk},
                      RoomCase{"met_one_short_is_refused", 1, 142, 480, 141, goes_status::kNoRoom},
                      RoomCase{"met_uses_met_room_only", 1, 300, 100, 426, goes_status::kOk},
                      RoomCase{"bathy_uses_bathy_room", 2, 300, 299, 426, goes_status::kNoRoom},
                      RoomCase{"tesac_goes_to_bathy", 3, 500, 500, 0, goes_status::kOk},
                      RoomCase{"empty_message_into_full_buffer", 1, 0, 0, 0, goes_status::kOk}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(PrepareSend, OnlyReadsTheStatusAndLeavesTheTitleShowing) {
  LoadBench b;
  int16_t status = 0;
  goes_prepare_send(b.r.link(), "MET", 1, 142, status);
  ASSERT_EQ(status, goes_status::kOk);
  EXPECT_EQ(b.r.rig.screen.row_text(7).find("Sending message to transmitter."), 23u);  // column 24
  EXPECT_EQ(b.r.rig.screen.cursor_row(), 10);
  EXPECT_TRUE(b.load_commands().empty());
  EXPECT_EQ(b.r.peer->commands, (std::vector<std::string>{"?", "G", "S2", "S1", "?"}));
}

TEST(PrepareSend, TransmitterNotReadyIsAbortedWithItsStatus) {
  LoadBench b;
  b.r.peer->answers["?"] = "125  0 45  312.5480426000000000";  // not enabled
  b.r.rig.keyboard.type("x");
  int16_t status = 0;
  goes_prepare_send(b.r.link(), "BATHY", 2, 10, status);
  EXPECT_EQ(status, goes_status::kNeedsInitialise);
  const std::string screen = b.r.screen();
  EXPECT_NE(screen.find(" You should re-initialize GOES immediately\nTransmission aborted. Hit any key to continue>"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Buffer space needed"), std::string::npos);
  EXPECT_EQ(b.r.rig.speaker.tones, 1);
}

TEST(PrepareSend, NamesTheReportAndTheTransmitter) {
  LoadBench b;
  b.r.morb().system.word(kGoesEnabledWord) = 0;
  b.r.rig.keyboard.type("x");
  int16_t status = 0;
  goes_prepare_send(b.r.link(), "TESAC", 2, 10, status);
  EXPECT_EQ(status, goes_status::kFailed);
  EXPECT_EQ(b.r.rig.screen.row_text(8).substr(0, 41), " Setting up to send TESAC data to SUTRON ");
}

// Loads items straight after the start of the message (the status read done).
struct SutronLoad : LoadBench {
  int16_t load(int16_t message_number, const std::vector<std::string>& items) {
    int16_t status = 0;
    goes_start_message(r.link(), message_number, status);
    for (size_t i = 0; i + 1 < items.size(); ++i) goes_add_group(r.link(), items[i], status);
    goes_end_message(r.link(), items.back(), status);
    return status;
  }
};

TEST(SutronLoadCommand, EmptyBufferTakesTheFirstItemRightAfterL2) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  EXPECT_EQ(b.load(1, {"BBXX", "ABC  ", "12345"}), goes_status::kOk);
  EXPECT_EQ(b.load_commands(), (std::vector<std::string>{"L2BBXX ABC 12345"}));
  // One exchange: the prompt, the command and its CR.
  EXPECT_EQ(b.r.peer->dtr_rises, 1);
  EXPECT_EQ(b.r.peer->port->written_text(), "L2BBXX ABC 12345\r");
}

TEST(SutronLoadCommand, BufferHoldingDataGetsABlankFirst) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = 300;
  EXPECT_EQ(b.load(1, {"BBXX", "99123"}), goes_status::kOk);
  EXPECT_EQ(b.load_commands(), (std::vector<std::string>{"L2 BBXX 99123"}));
}

TEST(SutronLoadCommand, BathyAndTesacGoToBufferOne) {
  for (int16_t number : {2, 3}) {
    SutronLoad b;
    b.r.morb().goes.bathy_buffer_space = kBathyUsableSize;
    EXPECT_EQ(b.load(number, {"JJXX", "1234/"}), goes_status::kOk);
    EXPECT_EQ(b.load_commands(), (std::vector<std::string>{"L1JJXX 1234/"}));
  }
}

TEST(SutronLoadCommand, ItemsAreEchoedOnTheScreenWithOneBlankBetween) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  b.r.rig.screen.go_to(12, 1);
  b.load(1, {"BBXX  ", "ABC", "END  "});
  EXPECT_EQ(b.r.rig.screen.row_text(12).substr(0, 14), "BBXX ABC END  ");
}

TEST(SutronLoadCommand, StatusFollowsTheExchangeNotTheAnswer) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  b.r.peer->answers["L2BBXX"] = "";  // the prompt comes back with nothing before it
  EXPECT_EQ(b.load(1, {"BBXX"}), goes_status::kOk);

  SutronLoad silent;
  silent.r.morb().goes.met_buffer_space = kMetUsableSize;
  silent.r.peer->answer_for = [](const std::string&, std::string&) { return false; };
  EXPECT_EQ(silent.load(1, {"BBXX"}), goes_status::kFailed);
  EXPECT_NE(silent.r.screen().find(" Sutron GOES failed to respond with valid prompt."), std::string::npos);
}

TEST(SutronLoadCommand, AFailedStartSendsNothing) {
  SutronLoad b;
  int16_t status = goes_status::kFailed;
  goes_add_group(b.r.link(), "BBXX", status);
  goes_end_message(b.r.link(), "END", status);
  EXPECT_EQ(status, goes_status::kFailed);
  EXPECT_TRUE(b.r.peer->commands.empty());
  EXPECT_EQ(b.r.screen().find("BBXX"), std::string::npos);
}

// The load command holds 600 characters: "L2" and items of 9 characters and a blank.
TEST(SutronLoadCommand, LongestMessageThatFitsIsSentWhole) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  // 2 + 59 x 10 = 592; the last item of 7 and its blank end at 600.
  std::vector<std::string> items(59, "123456789");
  items.push_back("1234567");
  EXPECT_EQ(b.load(1, items), goes_status::kOk);
  ASSERT_EQ(b.load_commands().size(), 1u);
  EXPECT_EQ(b.load_commands()[0].size(), 599u);  // sent without the trailing blank
}

TEST(SutronLoadCommand, ItemThatWouldRunPastTheTextEndsTheLoad) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  std::vector<std::string> items(59, "123456789");
  items.push_back("12345678");  // its blank would be character 601
  items.push_back("LAST");
  EXPECT_EQ(b.load(1, items), goes_status::kFailed);
  EXPECT_TRUE(b.load_commands().empty());
  const std::string screen = b.r.screen();
  EXPECT_NE(screen.find("Report item refused: the message would not fit the load command.  Load stopped."),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("LAST"), std::string::npos);
  EXPECT_EQ(b.r.link().load.text.view().size(), 600u);
}

struct ControlCase {
  const char* legend;
  std::string item;
  int code;
};

class ControlBytes : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlBytes, AreRefusedAndNothingIsSent) {
  const ControlCase& c = GetParam();
  for (bool last : {false, true}) {
    SCOPED_TRACE(last);
    SutronLoad b;
    b.r.morb().goes.met_buffer_space = kMetUsableSize;
    int16_t status = 0;
    goes_start_message(b.r.link(), 1, status);
    goes_add_group(b.r.link(), "BBXX", status);
    if (last) {
      goes_end_message(b.r.link(), c.item, status);
    } else {
      goes_add_group(b.r.link(), c.item, status);
      goes_end_message(b.r.link(), "END", status);
    }
    EXPECT_EQ(status, goes_status::kFailed);
    EXPECT_TRUE(b.r.peer->commands.empty());
    const std::string screen = b.r.screen();
    EXPECT_NE(screen.find(" Report item refused: it holds control character " + std::to_string(c.code) +
                          ".  Load stopped."),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("END"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, ControlBytes,
                         ::testing::Values(ControlCase{"carriage_return", "12\r45", 13},
                                           ControlCase{"etx", "\x03" "1234", 3},
                                           ControlCase{"line_feed_at_end", "1234\n", 10},
                                           ControlCase{"nul", std::string("12\0" "45", 5), 0},
                                           ControlCase{"unit_separator", "12\x1f", 31}),
                         [](const auto& info) { return std::string(info.param.legend); });

// A Synergetics transmitter in run mode.
struct SynergeticsLoad {
  SynergeticsLoad() {
    r.morb().console.trace.close();
    r.morb().goes.met_buffer_space = kMetUsableSize;
    r.morb().goes.bathy_buffer_space = kBathyUsableSize;
  }
  int16_t load(int16_t message_number, const std::vector<std::string>& items) {
    int16_t status = 0;
    goes_start_message(r.link(), message_number, status);
    for (size_t i = 0; i + 1 < items.size(); ++i) goes_add_group(r.link(), items[i], status);
    goes_end_message(r.link(), items.back(), status);
    r.morb().com.com_close(r.morb().goes.port, 0);
    return status;
  }
  // Virtual times (us) at which each byte of text went out, from the first byte
  // after the buffer selection line.
  std::vector<std::pair<char, int64_t>> sent_after_selection() const {
    std::vector<std::pair<char, int64_t>> out;
    bool selected = false;
    std::string line;
    for (const auto& w : r.peer->port->written) {
      if (selected) out.push_back({char(w.ch), w.at_us});
      line += char(w.ch);
      if (w.ch == '\r') {
        selected = selected || line.find("ENTER.") != std::string::npos;
        line.clear();
      }
    }
    return out;
  }
  SynergeticsRig r;
};

TEST(SynergeticsLoad, PrepareSendComparesWithTheRoomTheTransmitterReported) {
  for (int16_t length : {400, 401}) {
    SynergeticsLoad b;  // the peer reports 480 free in BATHY, 400 in MET
    Morb& m = b.r.morb();
    m.system.word(kGoesEnabledWord) = 1;
    m.goes.bathy_physical_buffer_size = 500;
    m.goes.met_physical_buffer_size = 426;
    if (length > 400) b.r.rig.keyboard.press('x', false, b.r.now_us() + 500000000);
    int16_t status = 42;
    goes_prepare_send(b.r.link(), "MET", 1, length, status);
    EXPECT_EQ(status, length > 400 ? goes_status::kNoRoom : goes_status::kOk);
    EXPECT_EQ(b.r.peer->texts(), (std::vector<std::string>{"", "", "l"}));
  }
}

TEST(SynergeticsLoad, ItemsArePacedAt100MsAndEndWithEtx) {
  SynergeticsLoad b;
  EXPECT_EQ(b.load(1, {"BBXX", "AB  ", "123"}), goes_status::kOk);
  EXPECT_EQ(b.r.peer->met_text, "DATA BBXX AB 123");
  const auto sent = b.sent_after_selection();
  std::string bytes;
  for (const auto& [c, at] : sent) bytes += c;
  ASSERT_EQ(bytes, "DATA BBXX AB 123\x03");
  // Each piece goes out at once; 100 ms pass after "DATA " and after each item.
  auto at = [&](size_t i) { return sent[i].second; };
  EXPECT_EQ(at(4) - at(0), 0);            // "DATA " in one go
  EXPECT_EQ(at(5) - at(4), 100000);       // BBXX 100 ms after DATA
  EXPECT_EQ(at(9) - at(5), 0);            // BBXX and its blank
  EXPECT_EQ(at(10) - at(9), 100000);      // AB
  EXPECT_EQ(at(13) - at(12), 100000);     // 123
  EXPECT_EQ(at(16) - at(13), 100000);     // ETX 100 ms after the last item
  EXPECT_EQ(b.r.rig.clock.monotonic_us() - at(16), 500000);  // and 500 ms after ETX
}

TEST(SynergeticsLoad, BufferHoldingDataGetsABlankBeforeTheItems) {
  SynergeticsLoad b;
  b.r.morb().goes.bathy_buffer_space = 10;
  EXPECT_EQ(b.load(2, {"JJXX", "END"}), goes_status::kOk);
  EXPECT_EQ(b.r.peer->bathy_text, "DATA  JJXX END");
  EXPECT_EQ(b.r.peer->met_text, "");
}

TEST(SynergeticsLoad, NotInRunModeSendsNoText) {
  SynergeticsLoad b;
  b.r.peer->mode = 'S';
  // Typed after the mode query's drain, which would take it for a possible ESC.
  b.r.rig.keyboard.press('x', false, b.r.now_us() + 100000000);
  EXPECT_EQ(b.load(1, {"BBXX", "END"}), goes_status::kFailed);
  EXPECT_EQ(b.r.peer->texts(), (std::vector<std::string>{""}));
  EXPECT_NE(b.r.screen().find("GOES is not in RUN mode.  Transmission aborted."), std::string::npos);
  EXPECT_EQ(b.r.screen().find("BBXX"), std::string::npos);
}

TEST(SynergeticsLoad, ControlByteEndsTheLoadWithoutEtx) {
  SynergeticsLoad b;
  EXPECT_EQ(b.load(1, {"BBXX", "12\x03" "45", "END"}), goes_status::kFailed);
  std::string bytes;
  for (const auto& [c, at] : b.sent_after_selection()) bytes += c;
  // The text so far stays unended: no ETX commits half a report.
  EXPECT_EQ(bytes, "DATA BBXX ");
  EXPECT_NE(b.r.screen().find(" Report item refused: it holds control character 3.  Load stopped."),
            std::string::npos);
}

}  // namespace
}  // namespace morb::test
