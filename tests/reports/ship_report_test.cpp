// The MET run: the last record of MET.DAT loaded into the MET slot and stamped.
#include "reports/ship_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/transmission_log.hpp"
#include "devices/program_exit.hpp"
#include "devices/signals.hpp"
#include "devices/exit_status.hpp"
#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "console/file_access.hpp"
#include "goes/goes_config.hpp"
#include "program/startup.hpp"
#include "program/morb.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/transmitter.hpp"
#include "reports/met_record.hpp"
#include "program/report_steps.hpp"
#include "support/memory_file_system.hpp"

namespace morb::test {
namespace {

constexpr int kMessageDelayWord = 6;
constexpr int kGoesEnabledWord = 9;
constexpr int kSentMarkWord = 23;

// The 21 groups in the file's order: slots 1-5, slot 21, slots 6-20.
using Groups = std::vector<std::string>;
const Groups kGroups = {"31234", "99123", "51234", "41598", "31012", "00///", "10123", "21001", "40123",
                        "52010", "70222", "81234", "22214", "01234", "20101", "31212", "40101", "50202",
                        "61234", "81111", "12345"};
const std::string kReportItems =
    "BBXX ABCD 31234 99123 51234 41598 31012 10123 21001 40123 52010 70222 81234 22214 01234 20101 31212 "
    "40101 50202 61234 81111 ICE 12345";

// A MET.DAT line in the observation program's columns (141 of them).
std::string met_line(const std::string& date_time10, const std::string& mark, const std::string& call,
                     const Groups& groups = kGroups, const std::string& text11 = "XYZ",
                     const std::string& kept12 = "  1 22333-12") {
  std::string call7 = call;
  call7.resize(7, ' ');
  std::string s = date_time10 + mark + call7;
  for (const auto& g : groups) s += g;
  return s + text11 + "  " + kept12;
}

// A Sutron transmitter with an empty MET buffer, MET.DAT in DATA\, 14:05:10 on
// 2026-12-31, sent mark code 7.
struct MetBench {
  MetBench() {
    Morb& m = r.morb();
    m.console.trace.close();
    m.system.word(kGoesEnabledWord) = 1;
    m.system.word(kMessageDelayWord) = 1500;
    m.system.word(kSentMarkWord) = 7;
    m.goes.bathy_physical_buffer_size = 500;
    m.goes.met_physical_buffer_size = 426;
    m.xbtmet.data_dir = "DATA\\";
    m.xbtmet.data_dir.resize(50, ' ');
    std::filesystem::create_directories(r.rig.dir.file("DATA"));
    r.set_time_of_day(14, 5, 10);
    r.peer->answers["G"] = "14:05:10";
    r.peer->answers["S1"] = "112345678" "00:15:00" "03 00" "095" "1" "1";
    r.peer->answers["S2"] = "2ABCDEF01" "23:30:00" "01 00" "007" "0" "1";
    room(426);
  }
  void room(int met) {
    char b[64];
    std::snprintf(b, sizeof b, "125  0 45  312.5480%3d00 00 001", met);
    r.peer->answers["?"] = b;
  }
  void met_dat(const std::string& bytes) { r.rig.dir.write("DATA/MET.DAT", bytes); }
  std::string met_dat() const { return r.rig.dir.read("DATA/MET.DAT"); }
  std::vector<std::string> load_commands() const {
    std::vector<std::string> out;
    for (const auto& c : r.peer->commands)
      if (c.rfind("L", 0) == 0) out.push_back(c);
    return out;
  }
  // Answers from the table as before, but calls at_load when the load command
  // arrives; the load gets no answer at all when at_load returns false.
  void on_load(std::function<bool()> at_load) {
    r.peer->answer_for = [table = r.peer->answers, at_load](const std::string& command, std::string& answer) {
      if (command.rfind("L2", 0) == 0 && !at_load()) return false;
      auto it = table.find(command);
      answer = it == table.end() ? "OK" : it->second;
      return true;
    };
  }
  int16_t run() {
    int16_t status = 42;
    status = value_of(send_met_report(r.morb()));
    return status;
  }
  GoesRig r;
};

const std::string kEarlier = met_line("2612311200", "05", "ABCD");

TEST(MetRun, UnsentLastRecordIsLoadedAndStampedInPlace) {
  MetBench b;
  const std::string last = met_line("2612311400", "  ", "ABCD");
  b.met_dat(kEarlier + "\r\n" + last + "\r\n");
  EXPECT_EQ(b.run(), 0);
  EXPECT_EQ(b.load_commands(), std::vector<std::string>{"L2" + kReportItems});
  std::string stamped = last;
  stamped.replace(127, 2, "07");
  const std::string file = b.met_dat();
  ASSERT_EQ(file.size(), (kEarlier + "\r\n" + last + "\r\n").size());
  EXPECT_EQ(file.substr(0, kEarlier.size() + 2), kEarlier + "\r\n");
  // Only the seconds of the stamp depend on how long the load took.
  const std::string got = file.substr(kEarlier.size() + 2);
  EXPECT_EQ(got.substr(0, 10), "2612311405");
  EXPECT_TRUE(std::isdigit(got[10]) && std::isdigit(got[11])) << got.substr(10, 2);
  EXPECT_EQ(got.substr(12), stamped.substr(12) + "\r\n");
  EXPECT_EQ(b.r.morb().report.texts[11].substr(0, 4), "XYZ ");
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
}

TEST(MetRun, StampedRecordAsksBeforeSendingAgain) {
  struct Case {
    const char* answer;
    bool sent;
  } cases[] = {{"n\r", false}, {"y\r", true}};
  for (const auto& c : cases) {
    MetBench b;
    const std::string file = met_line("2612311300", "17", "ABCD");
    b.met_dat(file + "\n");
    b.r.rig.keyboard.type(c.answer);
    EXPECT_EQ(b.run(), 0) << c.answer;
    if (!c.sent) {
      EXPECT_NE(b.r.screen().find("Records marked as already sent.  Do you want to send it again"),
                std::string::npos);
    }
    EXPECT_EQ(b.load_commands().size(), c.sent ? 1u : 0u) << c.answer;
    const std::string now = b.met_dat();
    if (c.sent) {
      EXPECT_EQ(now.substr(0, 10), "2612311405");
      EXPECT_EQ(now.back(), '\n');
      EXPECT_NE(now[now.size() - 2], '\r');  // the file's LF line end kept
    } else {
      EXPECT_EQ(now, file + "\n");
    }
  }
}

TEST(MetRun, StampedRecordIsAskedAboutOnTheNextRun) {
  MetBench b;
  b.met_dat(met_line("2612311400", "  ", "ABCD") + "\r\n");
  ASSERT_EQ(b.run(), 0);
  b.r.rig.keyboard.type("n\r");
  EXPECT_EQ(b.run(), 0);
  EXPECT_EQ(b.load_commands().size(), 1u);
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
}

TEST(MetRun, WindGroupOfNinetyNineUnitsLoadsTheSpeedGroup) {
  struct Case {
    const char* slot5;
    const char* slot21;
    bool loaded;
  } cases[] = {{"31099", "00105", true}, {"31012", "00105", false}, {"3//99", "00///", true}};
  for (const auto& c : cases) {
    MetBench b;
    Groups g = kGroups;
    g[4] = c.slot5;
    g[5] = c.slot21;
    b.met_dat(met_line("2612311400", "  ", "ABCD", g) + "\r\n");
    EXPECT_EQ(b.run(), 0);
    std::string items = kReportItems;
    items.replace(items.find("31012"), 5, c.slot5);
    if (c.loaded) items.insert(items.find(c.slot5) + 5, std::string(" ") + c.slot21);
    EXPECT_EQ(b.load_commands(), std::vector<std::string>{"L2" + items}) << c.slot5;
  }
}

TEST(MetRun, ScreenScrollsAfterTheCallSignAndAfterSlotTen) {
  MetBench b;
  b.met_dat(met_line("2612311400", "  ", "ABCD") + "\r\n");
  ASSERT_EQ(b.run(), 0);
  const std::string screen = b.r.screen();
  EXPECT_NE(screen.find("BBXX ABCD\n31234 99123 51234 41598 31012 10123 21001 40123 52010 70222\n"
                        "81234 22214 01234 20101 31212 40101 50202 61234 81111 ICE 12345"),
            std::string::npos)
      << screen;
}

// The room check counts exactly what the load adds to the buffer: the items, the
// blanks between them, and the joining blank of a buffer that already holds data.
struct MetRoomCase {
  const char* legend;
  int room;
  int16_t status;
};

class MetRoom : public ::testing::TestWithParam<MetRoomCase> {};

TEST_P(MetRoom, TheReportAndItsJoiningBlankMustFit) {
  const MetRoomCase& c = GetParam();
  MetBench b;
  b.room(c.room);
  const std::string file = met_line("2612311400", "  ", "ABCD") + "\r\n";
  b.met_dat(file);
  if (c.status != 0) b.r.rig.keyboard.type("x");
  EXPECT_EQ(b.run(), c.status);
  if (c.status != 0) {  // a load that goes ahead clears the screen for its title
    char needed[80];
    std::snprintf(needed, sizeof needed, " Buffer space needed is:%4d   Available is:%4d",
                  int(kReportItems.size()) + 1, c.room);
    EXPECT_NE(b.r.screen().find(needed), std::string::npos) << b.r.screen();
  }
  EXPECT_EQ(b.load_commands().size(), c.status == 0 ? 1u : 0u);
  EXPECT_EQ(b.met_dat() == file, c.status != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, MetRoom,
    ::testing::Values(MetRoomCase{"exactly_the_room", int(kReportItems.size()) + 1, 0},
                      MetRoomCase{"the_joining_blank_does_not_fit", int(kReportItems.size()), value_of(goes_status::kNoRoom)}),
    [](const auto& info) { return std::string(info.param.legend); });

// The load is stamped only on the transmitter's word that it took the text.
TEST(MetRun, ALoadTheTransmitterRefusesLeavesTheRecordUnsentAndSaysWhy) {
  MetBench b;
  b.r.morb().console.trace.open(ChannelDevice::Printer);
  b.r.peer->answer_for = [peer = b.r.peer.get()](const std::string& c, std::string& a) {
    peer->error_char = c.rfind("L2", 0) == 0 ? '1' : '0';  // illegal: "Buffer full"
    auto it = peer->answers.find(c);
    a = c.rfind("L2", 0) == 0 ? "Buffer full" : it == peer->answers.end() ? "OK" : it->second;
    return true;
  };
  const std::string file = met_line("2612311400", "  ", "ABCD") + "\r\n";
  b.met_dat(file);
  b.r.rig.keyboard.press('x', false, b.r.rig.clock.monotonic_us() + 500000000);
  EXPECT_EQ(b.run(), value_of(goes_status::kFailed));
  EXPECT_EQ(b.load_commands().size(), 1u);
  EXPECT_EQ(b.met_dat(), file);
  const std::string reason = " Load not confirmed: Illegal command.";
  EXPECT_NE(b.r.screen().find(reason + "\nTransmission aborted. Hit any key to continue>"), std::string::npos)
      << b.r.screen();
  EXPECT_NE(b.r.trace().find(reason), std::string::npos);
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
}

TEST(MetRun, RefusedLoadLeavesTheRecordUnsent) {
  MetBench b;
  b.room(int(kReportItems.size()) - 10);  // well short of the report
  const std::string file = met_line("2612311400", "  ", "ABCD") + "\r\n";
  b.met_dat(file);
  b.r.rig.keyboard.type("x");
  EXPECT_EQ(b.run(), value_of(goes_status::kNoRoom));
  EXPECT_TRUE(b.load_commands().empty());
  EXPECT_EQ(b.met_dat(), file);
  EXPECT_FALSE(b.r.morb().com.com_is_open(b.r.morb().goes.port));
}

TEST(MetRun, FailedLoadExchangeLeavesTheRecordUnsent) {
  MetBench b;
  b.on_load([] { return false; });  // silence: the load exchange fails
  const std::string file = met_line("2612311400", "  ", "ABCD") + "\r\n";
  b.met_dat(file);
  b.r.rig.keyboard.press('x', false, b.r.rig.clock.monotonic_us() + 500000000);
  EXPECT_EQ(b.run(), value_of(goes_status::kFailed));
  EXPECT_EQ(b.met_dat(), file);
}

TEST(MetRun, ControlByteInTheRecordSendsNothing) {
  for (char control : {'\x03', '\r', '\t'}) {
    MetBench b;
    Groups g = kGroups;
    g[12][2] = control;  // slot 11, the clouds group
    const std::string file = met_line("2612311400", "  ", "ABCD", g) + "\n";
    b.met_dat(file);
    b.r.rig.keyboard.type("x");
    EXPECT_EQ(b.run(), value_of(goes_status::kFailed)) << int(control);
    EXPECT_TRUE(b.load_commands().empty()) << int(control);
    EXPECT_EQ(b.met_dat(), file);
  }
}

TEST(MetRun, MissingOrEmptyFileIsAReadErrorAndSendsNothing) {
  for (bool exists : {false, true}) {
    MetBench b;
    if (exists) b.met_dat("\x1a");
    b.r.rig.keyboard.type("n\r");  // do not abort the program
    EXPECT_EQ(b.run(), kEndOfFile);
    EXPECT_NE(b.r.screen().find("File I/O err.    -1  reading  DATA\\MET.DAT"), std::string::npos) << b.r.screen();
    EXPECT_TRUE(b.r.peer->commands.empty());
    EXPECT_TRUE(b.r.rig.dir.exists("DATA/MET.DAT"));  // opened as UNKNOWN: created
  }
}

// The last line must be an observation: a blank line at the end of the file
// (CR LF CR LF), or date and time columns that are no date and time, send and
// write nothing.
TEST(MetRun, LastLineThatIsNoObservationIsNoMetData) {
  const std::string last = met_line("2612311400", "  ", "ABCD");
  struct Case {
    const char* legend;
    std::string file;
  } cases[] = {
      {"blank last line", kEarlier + "\r\n" + last + "\r\n\r\n"},
      {"blank date and time", kEarlier + "\r\n" + met_line("          ", "  ", "ABCD") + "\r\n"},
      {"month 13", kEarlier + "\r\n" + met_line("2613311400", "  ", "ABCD") + "\r\n"},
      {"minute 60", kEarlier + "\r\n" + met_line("2612311460", "  ", "ABCD") + "\r\n"},
      {"signed day", kEarlier + "\r\n" + met_line("2612-11400", "  ", "ABCD") + "\r\n"},
  };
  for (const auto& c : cases) {
    MetBench b;
    b.met_dat(c.file);
    b.r.rig.keyboard.type(" ");
    EXPECT_EQ(b.run(), -1) << c.legend;
    EXPECT_NE(b.r.screen().find("No MET data.  Aborting send."), std::string::npos) << c.legend << b.r.screen();
    EXPECT_TRUE(b.r.peer->commands.empty()) << c.legend;
    EXPECT_EQ(b.met_dat(), c.file) << c.legend;
    EXPECT_EQ(b.r.rig.keyboard.left(), 0u) << c.legend;
  }
}

// "ICE" goes out only in front of an ice group or ice text.
TEST(MetRun, NoIceWordWithoutAnIceGroup) {
  MetBench b;
  Groups groups = kGroups;
  groups[20] = "     ";
  b.met_dat(met_line("2612311400", "  ", "ABCD", groups) + "\r\n");
  EXPECT_EQ(b.run(), 0);
  EXPECT_EQ(b.load_commands(), std::vector<std::string>{"L2" + kReportItems.substr(0, kReportItems.size() - 10)});
}

TEST(MetRun, RecordWithABadNumberIsNotSent) {
  MetBench b;
  b.met_dat(kEarlier + "\r\n" + met_line("26123114X0", "  ", "ABCD") + "\r\n");
  b.r.rig.keyboard.type("n\r");
  EXPECT_EQ(b.run(), kBadMetField);
  EXPECT_TRUE(b.r.peer->commands.empty());
}

TEST(MetRun, ShortLastLineGrowsToTheFullRecordAndKeepsTheFileEnd) {
  MetBench b;
  // An LF file without a final line end, cut after the sent mark code columns.
  const std::string line = met_line("2612311400", "  ", "AB").substr(0, 129);
  b.met_dat(kEarlier + "\n" + line + "\x1a");
  ASSERT_EQ(b.run(), 0);
  const std::string file = b.met_dat();
  ASSERT_EQ(file.size(), kEarlier.size() + 1 + 141 + 1);
  const std::string got = file.substr(kEarlier.size() + 1);
  EXPECT_EQ(got.substr(12, 115), line.substr(12, 115));
  EXPECT_EQ(got.substr(127), std::string("07  0  0  0  0") + "\x1a");
  EXPECT_EQ(b.load_commands().at(0).substr(0, 10), "L2BBXX AB ");
}

TEST(MetRun, RecordChangedDuringTheLoadIsNotStamped) {
  MetBench b;
  const std::string last = met_line("2612311400", "  ", "ABCD");
  b.met_dat(kEarlier + "\r\n" + last + "\r\n");
  const std::string other = met_line("2612311402", "  ", "WXYZ");
  // The observation program rewrites the record while the report is loaded.
  b.on_load([&] {
    b.met_dat(kEarlier + "\r\n" + other + "\r\n");
    return true;
  });
  b.r.rig.keyboard.type("n\r");  // the write dialog: do not abort
  EXPECT_EQ(b.run(), 0);       // the report did go to the transmitter
  EXPECT_NE(b.r.screen().find("writing  DATA\\MET.DAT"), std::string::npos);
  EXPECT_EQ(b.met_dat(), kEarlier + "\r\n" + other + "\r\n");
}

TEST(MetRun, RecordAppendedDuringTheLoadStaysAndTheSentOneIsStamped) {
  MetBench b;
  const std::string last = met_line("2612311400", "  ", "ABCD");
  b.met_dat(kEarlier + "\r\n" + last + "\r\n");
  const std::string next = met_line("2612311405", "  ", "WXYZ");
  b.on_load([&] {
    b.met_dat(kEarlier + "\r\n" + last + "\r\n" + next + "\r\n");
    return true;
  });
  EXPECT_EQ(b.run(), 0);
  const std::string file = b.met_dat();
  const size_t at = kEarlier.size() + 2;
  EXPECT_EQ(file.substr(at, 10), "2612311405");
  EXPECT_EQ(file.substr(at + 12, 141 - 12), []() {
    std::string s = met_line("2612311400", "  ", "ABCD");
    s.replace(127, 2, "07");
    return s.substr(12);
  }());
  EXPECT_EQ(file.substr(at + 143), next + "\r\n");
}

TEST(MetRun, SynergeticsTakesTheItemsOnTheLine) {
  SynergeticsRig r;
  Morb& m = r.morb();
  m.console.trace.close();
  m.system.word(kGoesEnabledWord) = 1;
  m.goes.bathy_physical_buffer_size = 500;
  m.goes.met_physical_buffer_size = 426;
  m.xbtmet.data_dir = "DATA\\";
  m.xbtmet.data_dir.resize(50, ' ');
  std::filesystem::create_directories(r.rig.dir.file("DATA"));
  r.rig.dir.write("DATA/MET.DAT", met_line("2612311400", "  ", "ABCD") + "\r\n");
  int16_t status = 42;
  // Transmitter and PC clock agree, and no transmission is due at 14:05.
  r.set_time_of_day(14, 5, 10);
  r.peer->status_lines[5] = "261231 140510";
  status = value_of(send_met_report(m));
  EXPECT_EQ(status, 0) << r.screen();
  // The peer's MET buffer already held data (400 of 426 free): one blank first.
  const std::string text = r.peer->met_text;
  ASSERT_GE(text.size(), kReportItems.size() + 1);
  EXPECT_EQ(text.substr(text.size() - kReportItems.size() - 1), " " + kReportItems);
  EXPECT_EQ(r.rig.dir.read("DATA/MET.DAT").substr(127, 2), "00");
  EXPECT_FALSE(m.com.com_is_open(m.goes.port));
}

// The last line of a file, by its line end and what follows it.
struct LastLineCase {
  const char* legend;
  std::string tail;
  size_t tail_offset;
  int16_t status;
  size_t start;
  std::string line;
  std::string rest;
};

class FindLastLine : public ::testing::TestWithParam<LastLineCase> {};

TEST_P(FindLastLine, FindsTheRecordAndKeepsItsEnd) {
  const LastLineCase& c = GetParam();
  LastLine last;
  ASSERT_EQ(find_last_line(c.tail, c.tail_offset, last), c.status);
  if (c.status != 0) return;
  EXPECT_EQ(last.start, c.start);
  EXPECT_EQ(last.line, c.line);
  EXPECT_EQ(last.rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FindLastLine,
    ::testing::Values(LastLineCase{"crlf", "one\r\ntwo\r\n", 0, 0, 5, "two", "\r\n"},
                      LastLineCase{"lf", "one\ntwo\n", 0, 0, 4, "two", "\n"},
                      LastLineCase{"no_final_end", "one\ntwo", 0, 0, 4, "two", ""},
                      LastLineCase{"ctrl_z", "one\r\ntwo\r\n\x1a", 0, 0, 5, "two", "\r\n\x1a"},
                      LastLineCase{"single_line", "only\r\n", 0, 0, 0, "only", "\r\n"},
                      LastLineCase{"blank_last_line", "one\n\n", 0, 0, 4, "", "\n"},
                      LastLineCase{"tail_of_a_big_file", "ne\ntwo\n", 1000, 0, 1003, "two", "\n"},
                      LastLineCase{"empty", "", 0, kEndOfFile, 0, "", ""},
                      LastLineCase{"only_ctrl_z", "\x1a", 0, kEndOfFile, 0, "", ""},
                      LastLineCase{"line_longer_than_tail", "xxxxxxxx\n", 1000, kMetRecordTooLong, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(MetRecordColumns, ReadsEachFieldFromItsColumns) {
  Groups g(21);
  for (size_t i = 0; i < g.size(); ++i) g[i] = std::string(1, char('A' + i)) + "1234";
  MetRecord r;
  ASSERT_EQ(parse_met_record(met_line("9901020304", "  ", "CALL567", g, "T11", "  1 22333-12"), r), 0);
  EXPECT_EQ(r.date_time, (std::array<int32_t, 5>{99, 1, 2, 3, 4}));
  EXPECT_FALSE(r.sent());
  EXPECT_EQ(r.call_sign, "CALL567");
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(r.slot(s), g[size_t(s - 1)]) << s;
  EXPECT_EQ(r.slot(21), g[5]);
  for (int s = 6; s <= 20; ++s) EXPECT_EQ(r.slot(s), g[size_t(s)]) << s;
  EXPECT_EQ(r.text11, "T11");
  EXPECT_EQ(r.kept, (std::array<int32_t, 4>{1, 22, 333, -12}));
}

TEST(MetRecordColumns, ShortLineReadsAsBlankAndBadNumbersFail) {
  MetRecord r;
  ASSERT_EQ(parse_met_record("26", r), 0);
  EXPECT_EQ(r.date_time[0], 26);
  EXPECT_FALSE(r.sent());
  EXPECT_EQ(r.slot(20), "     ");
  for (const char* bad : {"2A", "1/", "+."}) {
    std::string line = met_line("2612311400", "  ", "ABCD");
    line.replace(4, 2, bad);
    EXPECT_EQ(parse_met_record(line, r), kBadMetField) << bad;
  }
  std::string kept_bad = met_line("2612311400", "  ", "ABCD", kGroups, "XYZ", "  1  A  3  4");
  EXPECT_EQ(parse_met_record(kept_bad, r), kBadMetField);
}

TEST(MetRecordColumns, StampReplacesTimeAndMarkOnly) {
  MetRecord r;
  const std::string line = met_line("2612311400", "  ", "ABCD") + "EXTRA";
  ASSERT_EQ(parse_met_record(line, r), 0);
  std::string want = line;
  want.replace(0, 12, "270102030405");
  want.replace(127, 2, "07");
  EXPECT_EQ(stamp_met_record(r, {27, 1, 2, 3, 4, 5}, 7), want);
  EXPECT_EQ(stamp_met_record(r, {27, 1, 2, 3, 4, 5}, 123).substr(127, 2), "**");
}

}  // namespace
}  // namespace morb::test

namespace morb::test {
namespace {

// The station's configuration files as the bench holds them, no GPS receiver.
void write_station_files(MetBench& b) {
  const Morb& m = b.r.morb();
  TempDir& dir = b.r.rig.dir;
  dir.write("CFSYS.CFG", encode_system_config(m));
  const auto goes = encode_goes_config(m.goes);
  dir.write("CFGOES.CFG", std::string(goes.begin(), goes.end()));
  dir.write("CFGPS.CFG", std::string(40, '\0'));
  dir.write("xbtmet.cfg", "DATA\\\r\n\r\n\r\n\r\n");
}

// Selector "1" through the driver with the product's steps: the station's files,
// the MET report loaded and stamped, then the closing status listing.
TEST(MetRunFlow, SelectorOneSendsTheLastRecordAndEndsWithTheListing) {
  MetBench b;
  Morb& m = b.r.morb();
  write_station_files(b);
  const std::string last = met_line("2612311400", "  ", "ABCD");
  b.met_dat(kEarlier + "\r\n" + last + "\r\n");
  EXPECT_EQ(run_driver(m, product_steps(), "1"), 0);
  EXPECT_EQ(b.load_commands(), std::vector<std::string>{"L2" + kReportItems});
  const std::string file = b.met_dat();
  EXPECT_EQ(file.substr(kEarlier.size() + 2, 8), "26123114");
  EXPECT_EQ(file.substr(kEarlier.size() + 2 + 127, 2), "07");
  // The readiness check of the load, then that of the closing listing.
  const auto& c = b.r.peer->commands;
  const auto load = std::find(c.begin(), c.end(), "L2" + kReportItems);
  ASSERT_NE(load, c.end());
  EXPECT_NE(std::find(load, c.end(), "?"), c.end());
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
}

// A transmitter that reports an illegal command after every prompt: the load is
// sent but not confirmed, the operator is told, the record stays unsent and the
// run still ends in order.
TEST(MetRunFlow, ALoadTheTransmitterDoesNotConfirmIsShownAndTheRunEndsInOrder) {
  MetBench b;
  Morb& m = b.r.morb();
  write_station_files(b);
  const std::string file = kEarlier + "\r\n" + met_line("2612311400", "  ", "ABCD") + "\r\n";
  b.met_dat(file);
  b.r.peer->error_char = '1';
  b.r.rig.keyboard.press('x', false, b.r.rig.clock.monotonic_us() + 500000000);
  std::string at_key;
  b.r.rig.keyboard.on_read = [&] { at_key = b.r.screen(); };
  EXPECT_EQ(run_driver(m, product_steps(), "1"), exit_status::kTransmitterFailed);
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
  EXPECT_NE(at_key.find(" Load not confirmed: Illegal command.\nTransmission aborted. Hit any key to continue>"),
            std::string::npos)
      << at_key;
  const auto loads = b.load_commands();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].rfind("L2BBXX ABCD ", 0), 0u) << loads[0];
  EXPECT_EQ(b.met_dat(), file);
}

// MET.DAT on a file system that fails: the record is loaded only when it could
// be read, and is stamped only when its stamp could be written.
struct MetFailure {
  const char* legend;
  FileOp op;
  int error;
  bool lock_held;
  bool read_only;
  bool loaded;
  const char* line;  // row 12 of the error dialog
};

void PrintTo(const MetFailure& c, std::ostream* os) { *os << c.legend; }

class MetFailures : public ::testing::TestWithParam<MetFailure> {};

TEST_P(MetFailures, LoadOnlyWhatWasReadAndStampOnlyWhatWasWritten) {
  const MetFailure& c = GetParam();
  MetBench b;
  MemoryFileSystem fs;
  b.r.rig.paths = DosPaths(b.r.rig.dir.path(), {}, fs);
  const std::string file = kEarlier + "\r\n" + met_line("2612311400", "  ", "ABCD") + "\r\n";
  fs.put(b.r.rig.dir.file("DATA/MET.DAT"), file);
  if (c.error != 0) fs.fail(c.op, "MET.DAT", c.error);
  if (c.lock_held) fs.hold_lock("MET.DAT");
  fs.read_only = c.read_only;
  b.r.rig.keyboard.type("n\r");
  b.run();
  EXPECT_EQ(b.load_commands().size(), c.loaded ? 1u : 0u);
  EXPECT_EQ(b.r.rig.screen.row_text(12).substr(0, std::string(c.line).size()), c.line);
  EXPECT_EQ(fs.contents(b.r.rig.dir.file("DATA/MET.DAT")), file);
  EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Injected, MetFailures,
    ::testing::Values(
        MetFailure{"OpenOnAReadOnlyStation", FileOp::kOpen, 0, false, true, false,
                   " File I/O err.    30  opening  DATA\\MET.DAT"},
        MetFailure{"ReadIoError", FileOp::kRead, EIO, false, false, false,
                   " File I/O err.     5  reading  DATA\\MET.DAT"},
        MetFailure{"HeldByAnotherProgram", FileOp::kLock, 0, true, false, false,
                   " File I/O err.    11  reading  DATA\\MET.DAT"},
        MetFailure{"StampOnAFullDisk", FileOp::kWrite, ENOSPC, false, false, true,
                   " File I/O err.    28  writing  DATA\\MET.DAT"},
        MetFailure{"StampIoError", FileOp::kWrite, EIO, false, false, true,
                   " File I/O err.     5  writing  DATA\\MET.DAT"}),
    [](const auto& info) { return std::string(info.param.legend); });

}  // namespace
}  // namespace morb::test

namespace morb::test {
namespace {

// The transmission log on a disk that fails: the intent before the load (nothing
// goes out) or the outcome after a real one (the report is out and stamped).
// Either is said as any station file's failed write; the operator goes on or
// ends the program, and a run without one ends with the station error status.
TEST(MetRunFlow, ATransmissionLogLineTheDiskRefusesIsSaid) {
  struct Case {
    const char* legend;
    FileOp op;
    int error;
    int after;  // log calls of op that succeed first (the intent's)
    bool loaded;
    const char* line;
  };
  const Case cases[] = {
      {"intent on a full disk", FileOp::kWrite, ENOSPC, 0, false,
       " File I/O err.    28  writing  morb-transmissions.log"},
      {"outcome on a full disk", FileOp::kWrite, ENOSPC, 1, true,
       " File I/O err.    28  writing  morb-transmissions.log"},
      {"outcome not flushed", FileOp::kSync, EIO, 1, true, " File I/O err.     5  writing  morb-transmissions.log"},
  };
  const std::string file = kEarlier + "\r\n" + met_line("2612311400", "  ", "ABCD") + "\r\n";
  for (const Case& c : cases) {
    for (const bool ends : {false, true}) {
      SCOPED_TRACE(std::string(c.legend) + (ends ? ", the program ended" : ", the operator goes on"));
      MetBench b;
      MemoryFileSystem fs;
      b.r.rig.paths = DosPaths(b.r.rig.dir.path(), {}, fs);
      fs.put(b.r.rig.dir.file("DATA/MET.DAT"), file);
      fs.fail(c.op, std::string(kTransmissionLogName), c.error, c.after);
      // "Transmission aborted." waits for a key where nothing was loaded.
      b.r.rig.keyboard.type(std::string(c.loaded ? "" : " ") + (ends ? "y\r" : "n\r"));
      int exit = -1;
      int16_t status = 42;
      try {
        status = b.run();
      } catch (const ProgramExit& e) {
        exit = e.status;
      }
      EXPECT_EQ(exit, ends ? exit_status::kStationError : -1);
      if (!ends) {
        EXPECT_EQ(status == 0, c.loaded);
      }
      EXPECT_EQ(b.load_commands().size(), c.loaded ? 1u : 0u);
      EXPECT_EQ(b.r.rig.screen.row_text(12).substr(0, std::string(c.line).size()), c.line);
      EXPECT_EQ(fs.contents(b.r.rig.dir.file("DATA/MET.DAT")).substr(kEarlier.size() + 2, 10),
                c.loaded ? "2612311405" : "2612311400");
      // The log holds the intent of the load that went out; a write the disk
      // refused left no outcome.
      const std::string log = fs.contents(b.r.rig.dir.file(std::string(kTransmissionLogName)));
      EXPECT_EQ(log.find(" result=intent ") != std::string::npos, c.loaded) << log;
      if (c.op == FileOp::kWrite) {
        EXPECT_EQ(log.find(" result=sent "), std::string::npos) << log;
      }
      EXPECT_EQ(b.r.rig.keyboard.left(), 0u);
    }
  }
}

std::vector<std::string> log_lines(const TempDir& dir) {
  std::vector<std::string> lines;
  if (!dir.exists(std::string(kTransmissionLogName))) return lines;
  std::istringstream in(dir.read(std::string(kTransmissionLogName)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each attempt of the driver's report step goes to the station's transmission
// log, the failed one with its reason; a run that loads nothing adds nothing.
TEST(MetRunFlow, EveryLoadAttemptIsLogged) {
  MetBench b;
  Morb& m = b.r.morb();
  TempDir& dir = b.r.rig.dir;
  const std::string last = met_line("2612311400", "  ", "ABCD");
  b.met_dat(kEarlier + "\r\n" + last + "\r\n");
  int16_t status = 42;
  status = value_of(product_steps().ship_report(m));
  ASSERT_EQ(status, 0);
  auto lines = log_lines(dir);
  ASSERT_EQ(lines.size(), 2u);
  // The intent before the load, the outcome after it; both name the record.
  const std::string head =
      " MET slot=MET length=" + std::to_string(kReportItems.size()) + " record=MET.DAT:2612311400:ABCD result=";
  EXPECT_EQ(lines[0].substr(0, 18), "2026-12-31 14:05:1");  // the PC clock, seconds as the load took
  EXPECT_EQ(lines[0].substr(19), head + "intent text=|" + kReportItems + "|");
  EXPECT_EQ(lines[1].substr(0, 18), "2026-12-31 14:05:1");
  EXPECT_EQ(lines[1].substr(19), head + "sent text=|" + kReportItems + "|");

  b.room(10);  // too little room: refused before any item, still an attempt
  b.met_dat(kEarlier + "\r\n" + last + "\r\n");
  b.r.rig.keyboard.type(" ");  // the key after "Transmission aborted."
  status = value_of(product_steps().ship_report(m));
  lines = log_lines(dir);
  ASSERT_EQ(lines.size(), 3u);  // no intent: nothing was about to go out
  EXPECT_NE(lines[2].find(" result=failed: not enough room in the transmitter buffer text=|BBXX ABCD"),
            std::string::npos)
      << lines[2];

  b.room(426);
  b.met_dat(kEarlier + "\r\n" + last + "\r\n");
  b.on_load([] { return false; });  // the transmitter says nothing to the load
  // The key after "Transmission aborted.", typed once the wait for the answer is
  // over: the wait takes the keys typed in it to look for ESC.
  b.r.rig.keyboard.press(' ', false, b.r.rig.clock.monotonic_us() + 60000000);
  status = value_of(product_steps().ship_report(m));
  EXPECT_NE(status, 0);
  lines = log_lines(dir);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[3].find(" result=intent text=|BBXX ABCD"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find(" MET slot=MET length="), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find(" result=failed: Load not confirmed: Sutron GOES failed to respond with valid prompt. text=|BBXX ABCD"), std::string::npos)
      << lines[4];
}

}  // namespace
}  // namespace morb::test

namespace morb::test {
namespace {

const std::string kLastRecord = met_line("2612311400", "  ", "ABCD");
const std::string kIntentLine = "2026-12-31 13:58:02 MET slot=MET length=" + std::to_string(kReportItems.size()) +
                                " record=MET.DAT:2612311400:ABCD result=intent text=|" + kReportItems + "|\n";

// The intent is on the disk when the first byte of the load reaches the
// transmitter; its outcome only follows the stamp.
TEST(MetExactlyOnce, IntentBeforeTheLoadOutcomeAfterTheStamp) {
  MetBench b;
  b.met_dat(kEarlier + "\r\n" + kLastRecord + "\r\n");
  std::vector<std::string> at_load;
  b.on_load([&] {
    at_load = log_lines(b.r.rig.dir);
    return true;
  });
  EXPECT_EQ(b.run(), 0);
  ASSERT_EQ(at_load.size(), 1u);
  EXPECT_NE(at_load[0].find(" record=MET.DAT:2612311400:ABCD result=intent "), std::string::npos) << at_load[0];
  const auto lines = log_lines(b.r.rig.dir);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find(" record=MET.DAT:2612311400:ABCD result=sent "), std::string::npos) << lines[1];
  EXPECT_FALSE(b.r.morb().load.has_value());
}

// An earlier run began loading this record and never wrote its outcome: a
// report run sends nothing and says when that was, --resend sends it, the
// operator of a session decides (and the log keeps a "no").
TEST(MetExactlyOnce, AnIntentWithoutOutcomeIsSettledBeforeAnythingIsSent) {
  struct Case {
    const char* legend;
    std::string log;  // before the run
    bool report_run;
    bool resend;
    const char* keys;
    int16_t status;
    bool loaded;
    const char* last_result;  // of the log after the run
  };
  const std::string sent = kIntentLine.substr(0, kIntentLine.find("intent")) + "sent text=||\n";
  const std::string other = std::string(kIntentLine).replace(kIntentLine.find("1400:ABCD"), 9, "1200:ABCD");
  const Case cases[] = {
      {"report run", kIntentLine, true, false, "", kStatusUnresolved, false, "intent"},
      {"report run, --resend", kIntentLine, true, true, "", 0, true, "sent"},
      {"session, operator says no", kIntentLine, false, false, "n\r", kStatusFailed, false,
       "not sent again: taken as sent by the operator"},
      {"session, operator says yes", kIntentLine, false, false, "y\r", 0, true, "sent"},
      {"outcome came after the intent", kIntentLine + sent, true, false, "", 0, true, "sent"},
      {"intent of another record", other, true, false, "", 0, true, "sent"},
  };
  for (const Case& c : cases) {
    MetBench b;
    Morb& m = b.r.morb();
    m.system.set_report_mode(c.report_run);
    m.resend_possibly_sent = c.resend;
    b.r.rig.dir.write(std::string(kTransmissionLogName), c.log);
    b.met_dat(kEarlier + "\r\n" + kLastRecord + "\r\n");
    b.r.rig.keyboard.type(c.keys);
    EXPECT_EQ(b.run(), c.status) << c.legend;
    EXPECT_EQ(b.load_commands().size(), c.loaded ? 1u : 0u) << c.legend;
    EXPECT_EQ(b.met_dat().substr(kEarlier.size() + 2, 10), c.loaded ? "2612311405" : "2612311400") << c.legend;
    const auto lines = log_lines(b.r.rig.dir);
    ASSERT_FALSE(lines.empty()) << c.legend;
    const std::string& last = lines.back();
    EXPECT_NE(last.find(std::string(" record=MET.DAT:2612311400:ABCD result=") + c.last_result + " text=|"),
              std::string::npos)
        << c.legend << ": " << last;
    EXPECT_EQ(b.r.rig.keyboard.left(), 0u) << c.legend;
    if (c.status == kStatusUnresolved) {
      EXPECT_NE(b.r.screen().find(" Possibly already sent 2026-12-31 13:58:02.  Nothing sent."), std::string::npos)
          << b.r.screen();
      ASSERT_EQ(m.console.after_screen.size(), 1u);
      EXPECT_EQ(m.console.after_screen[0],
                "morb: A load of MET record MET.DAT:2612311400:ABCD begun 2026-12-31 13:58:02 UTC has no outcome: "
                "it may have gone out.  Nothing sent; morb --resend sends it again.");
      EXPECT_TRUE(b.r.peer->commands.empty()) << "nothing is said to the transmitter";
    }
  }
}

// The run that meets an unsettled record ends with its own exit status, after
// the usual end of a run (CFSYS.CFG written back), without a status listing.
TEST(MetExactlyOnce, SelectorOneEndsUnresolved) {
  MetBench b;
  write_station_files(b);
  b.r.rig.dir.write(std::string(kTransmissionLogName), kIntentLine);
  b.met_dat(kEarlier + "\r\n" + kLastRecord + "\r\n");
  EXPECT_EQ(run_driver(b.r.morb(), product_steps(), "1"), exit_status::kUnresolved);
  EXPECT_TRUE(b.load_commands().empty());
  EXPECT_EQ(std::count(b.r.peer->commands.begin(), b.r.peer->commands.end(), "?"), 0);
  EXPECT_FALSE(b.r.morb().system.report_mode());
}

// A termination asked for while the transmitter answers the load: the
// exchange, its confirmation, the stamp and the outcome line all happen, then
// the run ends with 128 + the signal. A wait for the operator inside the load
// (an unconfirmed load's key) ends it at once: nothing waits for a key.
TEST(MetExactlyOnce, TerminationDuringTheLoadWaitsForTheConfirmationAndTheStamp) {
  struct Case {
    const char* legend;
    bool answered;
    bool stamped;
    const char* last_result;
  };
  for (const Case c : {Case{"confirmed", true, true, "sent"}, Case{"never answered", false, false, "intent"}}) {
    auto bench = std::make_unique<MetBench>();
    MetBench& b = *bench;
    // As the program has it: every wait looks for a termination first.
    b.r.rig.clock.before_wait = [] { check_termination(); };
    b.met_dat(kEarlier + "\r\n" + kLastRecord + "\r\n");
    b.on_load([&] {
      request_termination(SIGTERM);
      return c.answered;
    });
    int exit = -1;
    try {
      b.run();
    } catch (const ProgramExit& e) {
      exit = e.status;
    }
    request_termination(0);
    EXPECT_EQ(exit, exit_status::kSignalBase + SIGTERM) << c.legend;
    EXPECT_EQ(b.load_commands().size(), 1u) << c.legend;
    EXPECT_EQ(b.met_dat().substr(kEarlier.size() + 2, 10), c.stamped ? "2612311405" : "2612311400") << c.legend;
    const auto lines = log_lines(b.r.rig.dir);
    ASSERT_FALSE(lines.empty()) << c.legend;
    EXPECT_NE(lines.back().find(std::string(" result=") + c.last_result + " text="), std::string::npos)
        << c.legend << ": " << lines.back();
    bench.reset();  // the end of the program's owner ends every hold
    EXPECT_FALSE(termination_held()) << c.legend;
  }
}

}  // namespace
}  // namespace morb::test

namespace morb::test {
namespace {

// A MET.DAT record whose tendency group (slot 9) is the given one.
std::string record_with_tendency(const std::string& group) {
  Groups groups = kGroups;
  groups[9] = group;
  return met_line("2612311400", "  ", "ABCD", groups);
}

struct WarnedRun {
  std::vector<std::string> screens;  // the screen at every wait
  std::vector<std::string> loads;
  std::vector<std::string> log;
  std::vector<std::string> after_screen;
  int64_t took_us = 0;
  int16_t status = 42;
};

WarnedRun run_met(const std::string& record) {
  MetBench b;
  b.met_dat(kEarlier + "\r\n" + record + "\r\n");
  WarnedRun run;
  b.r.rig.clock.before_wait = [&] { run.screens.push_back(b.r.screen()); };
  const int64_t start = b.r.rig.clock.monotonic_us();
  run.status = b.run();
  run.took_us = b.r.rig.clock.monotonic_us() - start;
  run.loads = b.load_commands();
  run.log = log_lines(b.r.rig.dir);
  run.after_screen = b.r.morb().console.after_screen;
  return run;
}

// A group that would not decode ashore (a tendency 9, which code table 0200
// does not have; the audit's slip of "88045" where the 5appp group stands): the
// operator sees which group and why on the screen for the message delay before
// the load, below the screen and in the log, before the intent; the report goes
// out byte for byte as the observer wrote it and the status is the load's.
// A report that decodes gets none of it, and no wait.
TEST(MetDecodeWarning, AGroupThatDoesNotDecodeIsSaidAndTheReportLoadedAsWritten) {
  struct Case {
    const char* group;
    const char* fault;
    const char* on_screen;  // the fault's line broken at the screen's width
  };
  const Case cases[] = {
      {"59012", " Group 59012 (5appp, pressure tendency) does not decode: characteristic 9 is not in code table 0200.",
       " Group 59012 (5appp, pressure tendency) does not decode: characteristic 9 is not\n    in code table 0200."},
      {"88045", " Group 88045 (section 1 group) does not decode: out of place: a group 7 comes after it.",
       " Group 88045 (section 1 group) does not decode: out of place: a group 7 comes\n    after it."},
  };
  const WarnedRun good = run_met(record_with_tendency("52010"));
  ASSERT_EQ(good.status, 0);
  ASSERT_EQ(good.log.size(), 2u);
  EXPECT_TRUE(good.after_screen.empty()) << good.after_screen.front();
  for (const std::string& s : good.screens) EXPECT_EQ(s.find("does not decode"), std::string::npos) << s;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const WarnedRun run = run_met(record_with_tendency(c.group));
    EXPECT_EQ(run.status, 0);
    std::string items = kReportItems;
    items.replace(items.find("52010"), 5, c.group);
    EXPECT_EQ(run.loads, std::vector<std::string>{"L2" + items});
    const std::string head = " The MET report does not decode ashore in 1 group; it is loaded as written.";
    bool shown = false;
    for (const std::string& s : run.screens) shown = shown || s.find(head + "\n" + c.on_screen + "\n") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(run.after_screen, (std::vector<std::string>{"morb:" + head, std::string("morb:") + c.fault}));
    ASSERT_EQ(run.log.size(), 3u);
    EXPECT_EQ(run.log[0].substr(19, 61),
              std::string(" DECODE MET record=MET.DAT:2612311400:ABCD group=") + c.group + " fault=");
    EXPECT_NE(run.log[1].find(" result=intent text=|" + items + "|"), std::string::npos) << run.log[1];
    EXPECT_NE(run.log[2].find(" result=sent text=|" + items + "|"), std::string::npos) << run.log[2];
    // The warning's wait is the only time the run adds.
    EXPECT_EQ(run.took_us - good.took_us, 1500 * 1000);
  }
}

// Many groups that do not decode: each on the screen and in the log; below the
// screen, where the newest lines of the run are kept, the first few and a count.
TEST(MetDecodeWarning, ManyGroupsKeepAFewLinesBelowTheScreen) {
  Groups groups = kGroups;
  for (size_t i : {6u, 7u, 8u, 9u, 10u, 11u}) groups[i] = "X" + groups[i].substr(1);  // no coded groups
  const WarnedRun run = run_met(met_line("2612311400", "  ", "ABCD", groups));
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.loads.size(), 1u);
  size_t warnings = 0;
  for (const std::string& l : run.log) warnings += l.find(" DECODE MET ") != std::string::npos;
  EXPECT_EQ(warnings, 6u);
  ASSERT_EQ(run.after_screen.size(), 6u);
  EXPECT_EQ(run.after_screen[0], "morb: The MET report does not decode ashore in 6 groups; it is loaded as written.");
  EXPECT_EQ(run.after_screen[1].substr(0, 18), "morb: Group X0123 ");
  EXPECT_EQ(run.after_screen.back(), "morb: and 2 more, each in morb-transmissions.log (morb-config log)");
}

}  // namespace
}  // namespace morb::test
