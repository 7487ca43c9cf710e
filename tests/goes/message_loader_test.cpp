#include "goes/message_loader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

std::vector<MessageItem> items_of(const std::vector<std::string>& texts) {
  std::vector<MessageItem> out;
  for (const std::string& t : texts) out.push_back({t});
  return out;
}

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
  const bool refused = c.status != value_of(goes_status::kOk);
  if (refused) b.r.rig.keyboard.type("x");
  int16_t status = 42;
  const int64_t start = b.r.rig.clock.monotonic_us();
  status = value_of(goes_prepare_send(b.r.link(), c.message_number == 1 ? "MET" : "BATHY", c.message_number, c.length));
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
    ::testing::Values(RoomCase{"met_equal_length_fits", 1, 142, 480, 142, value_of(goes_status::kOk)},
                      RoomCase{"met_one_short_is_refused", 1, 142, 480, 141, value_of(goes_status::kNoRoom)},
                      RoomCase{"met_uses_met_room_only", 1, 300, 100, 426, value_of(goes_status::kOk)},
                      RoomCase{"bathy_uses_bathy_room", 2, 300, 299, 426, value_of(goes_status::kNoRoom)},
                      RoomCase{"tesac_goes_to_bathy", 3, 500, 500, 0, value_of(goes_status::kOk)},
                      RoomCase{"empty_message_into_full_buffer", 1, 0, 0, 0, value_of(goes_status::kOk)}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(PrepareSend, OnlyReadsTheStatusAndLeavesTheTitleShowing) {
  LoadBench b;
  int16_t status = 0;
  status = value_of(goes_prepare_send(b.r.link(), "MET", 1, 142));
  ASSERT_EQ(status, value_of(goes_status::kOk));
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
  status = value_of(goes_prepare_send(b.r.link(), "BATHY", 2, 10));
  EXPECT_EQ(status, value_of(goes_status::kNeedsInitialise));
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
  status = value_of(goes_prepare_send(b.r.link(), "TESAC", 2, 10));
  EXPECT_EQ(status, value_of(goes_status::kFailed));
  EXPECT_EQ(b.r.rig.screen.row_text(8).substr(0, 41), " Setting up to send TESAC data to SUTRON ");
}

// Loads items straight after goes_prepare_send (the status read done).
struct SutronLoad : LoadBench {
  int16_t load(int16_t message_number, const std::vector<std::string>& texts) {
    last = goes_load_items(r.link(), message_number, items_of(texts));
    return value_of(last.status);
  }
  // A refused or unconfirmed load waits for a key, typed long after the load.
  void key_later() { r.rig.keyboard.press('x', false, r.rig.clock.monotonic_us() + 500000000); }
  LoadResult last;
};

TEST(SutronLoadCommand, EmptyBufferTakesTheFirstItemRightAfterL2) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  EXPECT_EQ(b.load(1, {"BBXX", "ABC  ", "12345"}), value_of(goes_status::kOk));
  EXPECT_EQ(b.load_commands(), (std::vector<std::string>{"L2BBXX ABC 12345"}));
  // One exchange for the command and its CR, one for the free room read back.
  EXPECT_EQ(b.r.peer->dtr_rises, 2);
  EXPECT_EQ(b.r.peer->port->written_text(), "L2BBXX ABC 12345\r?\r");
}

TEST(SutronLoadCommand, BufferHoldingDataGetsABlankFirst) {
  SutronLoad b;
  b.room(480, 300);
  b.r.morb().goes.met_buffer_space = 300;
  EXPECT_EQ(b.load(1, {"BBXX", "99123"}), value_of(goes_status::kOk));
  EXPECT_EQ(b.load_commands(), (std::vector<std::string>{"L2 BBXX 99123"}));
}

TEST(SutronLoadCommand, BathyAndTesacGoToBufferOne) {
  for (int16_t number : {2, 3}) {
    SutronLoad b;
    b.room(kBathyUsableSize, kMetUsableSize);
    b.r.morb().goes.bathy_buffer_space = kBathyUsableSize;
    EXPECT_EQ(b.load(number, {"JJXX", "1234/"}), value_of(goes_status::kOk));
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
  EXPECT_EQ(b.load(1, {"BBXX"}), value_of(goes_status::kOk));

  SutronLoad silent;
  silent.r.morb().goes.met_buffer_space = kMetUsableSize;
  silent.r.peer->answer_for = [](const std::string&, std::string&) { return false; };
  silent.key_later();
  EXPECT_EQ(silent.load(1, {"BBXX"}), value_of(goes_status::kFailed));
  EXPECT_NE(silent.r.screen().find(" Sutron GOES failed to respond with valid prompt."), std::string::npos);
}

// The error code after the prompt that ends the load command is the Sutron's
// word on the load.
struct CodeCase {
  const char* legend;
  char error_char;  // after each prompt; 0: none comes
  bool confirmed;
  std::string error_text;
};

class SutronConfirmation : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SutronConfirmation, FollowsTheErrorCodeAfterTheReturningPrompt) {
  const CodeCase& c = GetParam();
  SutronLoad b;
  b.r.morb().console.trace.open(ChannelDevice::Printer);
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  b.r.peer->error_char = c.error_char;
  b.r.peer->answers["L2BBXX 12345"] = c.confirmed ? "Loaded 10 bytes" : "Buffer full";
  if (!c.confirmed) b.key_later();
  EXPECT_EQ(b.load(1, {"BBXX", "12345"}), c.confirmed ? value_of(goes_status::kOk) : value_of(goes_status::kFailed));
  EXPECT_EQ(b.last.confirmed, c.confirmed);
  EXPECT_EQ(b.last.error_text, c.confirmed ? "" : " Load not confirmed: " + c.error_text);
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
  if (!c.confirmed) {
    EXPECT_NE(b.r.screen().find(b.last.error_text + "\nTransmission aborted. Hit any key"), std::string::npos)
        << b.r.screen();
    EXPECT_NE(b.r.trace().find(b.last.error_text), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SutronConfirmation,
    ::testing::Values(CodeCase{"no_error", '0', true, ""},
                      CodeCase{"low_voltage_only", '2', true, ""},
                      CodeCase{"illegal_command", '1', false, "Illegal command."},
                      CodeCase{"illegal_and_failsafe", '5', false, "Illegal command."},
                      CodeCase{"no_code_after_the_prompt", 0, false, "No error code came after the load command."}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(SutronLoadCommand, ACleanCodeWithoutTheRoomTakenIsNotConfirmed) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  b.r.peer->takes_loads = false;  // the free room of "?" stays 426
  b.key_later();
  EXPECT_EQ(b.load(1, {"BBXX", "12345"}), value_of(goes_status::kFailed));
  EXPECT_EQ(b.last.error_text, " Load not confirmed: The buffer took 0 of the 10 characters.");
  EXPECT_EQ(b.r.peer->commands.back(), "?") << "the room read back after the load";
}

TEST(SutronLoadCommand, ATransmitterThatIsNotReadyGetsNoLoad) {
  LoadBench b;
  b.r.peer->answers["?"] = "125  0 45  312.5480426000000000";  // not enabled
  b.r.rig.keyboard.type("x");
  const std::vector<MessageItem> items = items_of({"BBXX", "END"});
  const LoadResult result = load_message(b.r.link(), "MET", 1, items);
  EXPECT_EQ(result.status, goes_status::kNeedsInitialise);
  EXPECT_FALSE(result.confirmed);
  EXPECT_TRUE(b.load_commands().empty());
  EXPECT_EQ(b.r.screen().find("BBXX"), std::string::npos);
  EXPECT_FALSE(b.r.morb().com.com_is_open(0));
}

// What may become of the answer to a load command. Whatever it is, the load
// command goes out once: the exchange never restarts the port once it has sent,
// so a transmitter that took the text but whose prompt is lost is never given it
// a second time.
struct LoadAnswerCase {
  const char* legend;
  int64_t prompt_after_us;  // < 0: no returning prompt
  bool answer_text;         // the answer before the prompt comes (or would have)
  bool confirmed;
  std::string error_text;
};

class SutronLoadAnswer : public ::testing::TestWithParam<LoadAnswerCase> {};

TEST_P(SutronLoadAnswer, TheLoadCommandGoesOutOnce) {
  const LoadAnswerCase& c = GetParam();
  SutronLoad b;
  SutronPeer& peer = *b.r.peer;
  int rises_at_load = -1;
  peer.answer_for = [&](const std::string& cmd, std::string&) {
    if (cmd.rfind("L1", 0) != 0) return true;
    // The transmitter stores the text whatever becomes of its answer.
    peer.loaded[0] += int(cmd.size()) - 2;
    rises_at_load = peer.dtr_rises;
    if (c.answer_text) peer.port->send_after(20000, "Loaded 12 bytes\r\n");
    if (c.prompt_after_us >= 0) peer.send_prompt(c.prompt_after_us);
    return false;
  };
  if (!c.confirmed) b.key_later();
  const LoadResult result = load_message(b.r.link(), "BATHY", 2, items_of({"JJXX", "1234/"}));
  EXPECT_EQ(result.status, c.confirmed ? goes_status::kOk : goes_status::kFailed);
  EXPECT_EQ(result.confirmed, c.confirmed);
  EXPECT_EQ(result.error_text, c.error_text);
  ASSERT_EQ(b.load_commands(), (std::vector<std::string>{"L1 JJXX 1234/"}));
  // No port restart after the command: the load exchange opened the port once.
  const std::vector<std::string> after(std::find(peer.commands.begin(), peer.commands.end(), "L1 JJXX 1234/") + 1,
                                       peer.commands.end());
  EXPECT_EQ(peer.dtr_rises, rises_at_load + int(after.size()));
  EXPECT_EQ(b.r.screen().find("Restarted port"), std::string::npos) << b.r.screen();
  // Confirmed: only the room read back follows. Unconfirmed: nothing follows.
  EXPECT_EQ(after, c.confirmed ? std::vector<std::string>{"?"} : std::vector<std::string>{});
  EXPECT_FALSE(b.r.morb().com.com_is_open(0));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SutronLoadAnswer,
    ::testing::Values(
        LoadAnswerCase{"prompt_at_once", 20000, true, true, ""},
        // Past the 5- and 10-second marks at which a wait for the first prompt restarts the port.
        LoadAnswerCase{"prompt_after_twelve_seconds", 12000000, true, true, ""},
        LoadAnswerCase{"prompt_after_29_seconds", 29000000, false, true, ""},
        LoadAnswerCase{"answer_without_its_prompt", -1, true, false,
                       " Load not confirmed: Sutron GOES failed to respond with valid prompt."},
        // A transmitter that would prompt again only when the port is opened again.
        LoadAnswerCase{"silent_until_the_port_is_reopened", -1, false, false,
                       " Load not confirmed: Sutron GOES failed to respond with valid prompt."},
        LoadAnswerCase{"prompt_after_the_exchange_gave_up", 31000000, true, false,
                       " Load not confirmed: Sutron GOES failed to respond with valid prompt."}),
    [](const auto& info) { return std::string(info.param.legend); });

// The load command holds 600 characters: "L2" and items of 9 characters and a blank.
TEST(SutronLoadCommand, LongestMessageThatFitsIsSentWhole) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  // 2 + 59 x 10 = 592; the last item of 7 and its blank end at 600.
  std::vector<std::string> items(59, "123456789");
  items.push_back("1234567");
  // More than the MET buffer's 426: the room read back can not confirm it.
  b.key_later();
  EXPECT_EQ(b.load(1, items), value_of(goes_status::kFailed));
  ASSERT_EQ(b.load_commands().size(), 1u);
  EXPECT_EQ(b.load_commands()[0].size(), 599u);  // sent without the trailing blank
}

TEST(SutronLoadCommand, ItemThatWouldRunPastTheTextEndsTheLoad) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  std::vector<std::string> items(59, "123456789");
  items.push_back("12345678");  // its blank would be character 601
  items.push_back("LAST");
  b.r.rig.keyboard.type("x");
  EXPECT_EQ(b.load(1, items), value_of(goes_status::kFailed));
  EXPECT_TRUE(b.load_commands().empty());
  const std::string screen = b.r.screen();
  EXPECT_NE(screen.find("Report item refused: the message would not fit the load command.  Load stopped."),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("LAST"), std::string::npos);
  EXPECT_EQ(b.r.link().load.text.view().size(), 600u);
}

struct ByteCase {
  const char* legend;
  std::string item;
  int code;
  int position;
};

// Only printable ASCII reaches the transmitter: any other byte of an item is
// refused, with the item and its place, before anything is sent.
class UnprintableBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(UnprintableBytes, AreRefusedWithTheirPlaceAndNothingIsSent) {
  const ByteCase& c = GetParam();
  for (bool last : {false, true}) {
    SCOPED_TRACE(last);
    SutronLoad b;
    b.r.morb().console.trace.open(ChannelDevice::Printer);
    b.r.morb().goes.met_buffer_space = kMetUsableSize;
    b.r.rig.keyboard.type("x");
    std::vector<std::string> items{"BBXX", c.item};
    if (!last) items.push_back("END");
    EXPECT_EQ(b.load(1, items), value_of(goes_status::kFailed));
    EXPECT_TRUE(b.r.peer->commands.empty());
    const std::string reason = " Report item refused: item 2 holds character " + std::to_string(c.code) +
                               " at position " + std::to_string(c.position) + ".  Load stopped.";
    EXPECT_EQ(b.last.error_text, reason);
    const std::string screen = b.r.screen();
    // On the screen until a key, and on the trace.
    EXPECT_NE(screen.find(reason + "\nTransmission aborted. Hit any key to continue>"), std::string::npos) << screen;
    EXPECT_NE(b.r.trace().find(reason), std::string::npos) << b.r.trace();
    EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
    EXPECT_EQ(screen.find("BBXX"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Bytes, UnprintableBytes,
                         ::testing::Values(ByteCase{"carriage_return", "12\r45", 13, 3},
                                           ByteCase{"etx", "\x03" "1234", 3, 1},
                                           ByteCase{"line_feed_at_end", "1234\n", 10, 5},
                                           ByteCase{"nul", std::string("12\0" "45", 5), 0, 3},
                                           ByteCase{"unit_separator", "12\x1f", 31, 3},
                                           ByteCase{"delete", "12\x7f" "4", 127, 3},
                                           ByteCase{"high_cr", "1\x8d" "2", 141, 2},
                                           ByteCase{"first_high_byte", "\x80", 128, 1},
                                           ByteCase{"last_high_byte", "AB\xff", 255, 3}),
                         [](const auto& info) { return std::string(info.param.legend); });

TEST(PrintableBytes, TheEdgesOfPrintableAsciiAreTaken) {
  SutronLoad b;
  b.r.morb().goes.met_buffer_space = kMetUsableSize;
  EXPECT_EQ(b.load(1, {"BBXX", "! ~"}), value_of(goes_status::kOk));
  EXPECT_EQ(b.load_commands(), (std::vector<std::string>{"L2BBXX ! ~"}));
}

// A Synergetics transmitter in run mode.
struct SynergeticsLoad {
  SynergeticsLoad() {
    r.morb().console.trace.close();
    r.morb().goes.bathy_physical_buffer_size = kBathyUsableSize;
    r.morb().goes.met_physical_buffer_size = kMetUsableSize;
    room(kBathyUsableSize, kMetUsableSize);
  }
  // The buffer spaces of the last status read, and the free room the
  // transmitter reports until a text goes in.
  void room(int bathy, int met) {
    r.morb().goes.bathy_buffer_space = int16_t(bathy);
    r.morb().goes.met_buffer_space = int16_t(met);
    char line[32];
    std::snprintf(line, sizeof line, "%4d%4d125 2545 300", bathy, met);
    r.peer->status_lines[6] = line;
  }
  int16_t load(int16_t message_number, const std::vector<std::string>& texts) {
    last = goes_load_items(r.link(), message_number, items_of(texts));
    r.morb().com.com_close(r.morb().goes.port, 0);
    return value_of(last.status);
  }
  LoadResult last;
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
    SynergeticsLoad b;
    b.r.peer->status_lines[6] = " 480 400125 2545 300";  // 480 free in BATHY, 400 in MET
    Morb& m = b.r.morb();
    m.system.word(kGoesEnabledWord) = 1;
    m.goes.bathy_physical_buffer_size = 500;
    m.goes.met_physical_buffer_size = 426;
    if (length > 400) b.r.rig.keyboard.press('x', false, b.r.now_us() + 500000000);
    int16_t status = 42;
    status = value_of(goes_prepare_send(b.r.link(), "MET", 1, length));
    EXPECT_EQ(status, length > 400 ? value_of(goes_status::kNoRoom) : value_of(goes_status::kOk));
    EXPECT_EQ(b.r.peer->texts(), (std::vector<std::string>{"", "", "l"}));
  }
}

TEST(SynergeticsLoad, ItemsArePacedAt100MsAndEndWithEtx) {
  SynergeticsLoad b;
  EXPECT_EQ(b.load(1, {"BBXX", "AB  ", "123"}), value_of(goes_status::kOk));
  EXPECT_EQ(b.r.peer->met_text, "DATA BBXX AB 123");
  const auto sent = b.sent_after_selection();
  std::string bytes;
  for (const auto& [c, at] : sent) bytes += c;
  // After ETX the free room is read back: that is the transmitter's word on the text.
  ASSERT_EQ(bytes, "DATA BBXX AB 123\x03l\r");
  // Each piece goes out at once; 100 ms pass after "DATA " and after each item.
  auto at = [&](size_t i) { return sent[i].second; };
  EXPECT_EQ(at(4) - at(0), 0);            // "DATA " in one go
  EXPECT_EQ(at(5) - at(4), 100000);       // BBXX 100 ms after DATA
  EXPECT_EQ(at(9) - at(5), 0);            // BBXX and its blank
  EXPECT_EQ(at(10) - at(9), 100000);      // AB
  EXPECT_EQ(at(13) - at(12), 100000);     // 123
  EXPECT_EQ(at(16) - at(13), 100000);     // ETX 100 ms after the last item
  EXPECT_EQ(at(17) - at(16), 500000);     // and 500 ms after ETX the room is asked
  EXPECT_TRUE(b.last.confirmed);
}

TEST(SynergeticsLoad, BufferHoldingDataGetsABlankBeforeTheItems) {
  SynergeticsLoad b;
  b.room(10, kMetUsableSize);
  EXPECT_EQ(b.load(2, {"JJXX", "END"}), value_of(goes_status::kOk));
  EXPECT_EQ(b.r.peer->bathy_text, "DATA  JJXX END");
  EXPECT_EQ(b.r.peer->met_text, "");
}

TEST(SynergeticsLoad, NotInRunModeSendsNoText) {
  SynergeticsLoad b;
  b.r.peer->mode = 'S';
  // Typed after the mode query's drain, which would take it for a possible ESC.
  b.r.rig.keyboard.press('x', false, b.r.now_us() + 100000000);
  EXPECT_EQ(b.load(1, {"BBXX", "END"}), value_of(goes_status::kFailed));
  EXPECT_EQ(b.r.peer->texts(), (std::vector<std::string>{""}));
  EXPECT_NE(b.r.screen().find("GOES is not in RUN mode.  Transmission aborted."), std::string::npos);
  EXPECT_EQ(b.r.screen().find("BBXX"), std::string::npos);
}

TEST(SynergeticsLoad, AnUnprintableItemSendsNothingAtAll) {
  // The text of a Synergetics buffer can not be withdrawn once begun: the items
  // are checked before the buffer is even selected.
  SynergeticsLoad b;
  b.r.rig.keyboard.type("x");
  EXPECT_EQ(b.load(1, {"BBXX", "12\x03" "45", "END"}), value_of(goes_status::kFailed));
  EXPECT_EQ(b.r.written(), "");
  EXPECT_EQ(b.r.peer->met_text, "");
  EXPECT_NE(b.r.screen().find(" Report item refused: item 2 holds character 3 at position 3.  Load stopped."),
            std::string::npos);
}

// What the free room read back after ETX says of the text.
struct RoomAfterCase {
  const char* legend;
  bool takes_text;
  int reported_met_room;  // what "l" says before the text is taken off it
  bool confirmed;
  std::string error_text;
};

class SynergeticsConfirmation : public ::testing::TestWithParam<RoomAfterCase> {};

TEST_P(SynergeticsConfirmation, TheRoomReadBackMustFallByTheText) {
  const RoomAfterCase& c = GetParam();
  SynergeticsLoad b;
  b.room(kBathyUsableSize, 300);
  b.r.peer->takes_text = c.takes_text;
  b.r.peer->status_lines[6].replace(4, 4, fmt::format("{:4}", c.reported_met_room));
  if (!c.confirmed) b.r.rig.keyboard.press('x', false, b.r.now_us() + 500000000);
  // " BBXX 12345": the buffer holds data, so a joining blank first: 11 characters.
  EXPECT_EQ(b.load(1, {"BBXX", "12345"}), c.confirmed ? value_of(goes_status::kOk) : value_of(goes_status::kFailed));
  EXPECT_EQ(b.last.confirmed, c.confirmed);
  EXPECT_EQ(b.last.error_text, c.confirmed ? "" : " Load not confirmed: " + c.error_text);
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
  if (!c.confirmed) {
    EXPECT_NE(b.r.screen().find(b.last.error_text + "\nTransmission aborted."), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, SynergeticsConfirmation,
    ::testing::Values(RoomAfterCase{"took_it_all", true, 300, true, ""},
                      RoomAfterCase{"took_nothing", false, 300, false, "The buffer took 0 of the 11 characters."},
                      RoomAfterCase{"another_text_went_in_too", true, 290, false,
                                    "The buffer took 21 of the 11 characters."}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(SynergeticsLoad, NoStatusAnswerAfterTheTextIsNotConfirmed) {
  SynergeticsLoad b;
  b.r.peer->answers["l"] = {"BUSY"};
  b.r.rig.keyboard.press('x', false, b.r.now_us() + 500000000);
  EXPECT_EQ(b.load(1, {"BBXX"}), value_of(goes_status::kFailed));
  EXPECT_EQ(b.last.error_text, " Load not confirmed: No status answer after the text.");
}

// Whatever the transmitter says before or after the text, the buffer is entered
// once and the text goes out once: nothing in the dialogue sends it again.
TEST(SynergeticsLoad, TheTextGoesOutOnceWhateverTheAnswersAroundIt) {
  struct Case {
    const char* legend;
    std::function<void(SynergeticsPeer&)> set;
    bool confirmed;
  } cases[] = {
      {"room_read_back", [](SynergeticsPeer&) {}, true},
      {"mode_query_asked_for_esc_first", [](SynergeticsPeer& p) { p.press_escape = 1; }, true},
      {"busy_after_the_text", [](SynergeticsPeer& p) { p.answers["l"] = {"BUSY"}; }, false},
      {"silent_after_the_text", [](SynergeticsPeer& p) { p.answers["l"] = {}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    SynergeticsLoad b;
    c.set(*b.r.peer);
    if (!c.confirmed) b.r.rig.keyboard.press('x', false, b.r.now_us() + 500000000);
    EXPECT_EQ(b.load(1, {"BBXX", "END"}), value_of(c.confirmed ? goes_status::kOk : goes_status::kFailed));
    const std::vector<std::string> lines = b.r.peer->texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ENTER.MET.TEXT"), 1);
    const std::string written = b.r.written();
    EXPECT_EQ(written.find("DATA "), written.rfind("DATA "));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\x03'), 1);
    EXPECT_EQ(b.r.peer->met_text, "DATA BBXX END");
  }
}

}  // namespace
}  // namespace morb::test
