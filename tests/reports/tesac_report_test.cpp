#include "reports/tesac_report.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/sutron_status_answers.hpp"
#include "goes/transmitter.hpp"
#include "reports/bathy_report.hpp"
#include "goes/message_loader.hpp"
#include "program/report_steps.hpp"
#include "console/prompts.hpp"

namespace morb {
namespace {

// The PC clock of every test: 2026-12-31 14:05:10 UTC (year digit 6).
void set_clock(test::Rig& rig) { rig.clock.set_utc((1798675200LL + 14 * 3600 + 5 * 60 + 10) * 1000000); }

// The text of the last decode, as the decoder left it.
std::string compacted;

// Decodes text as if read from the file (blanks and case as given).
int16_t decode(test::Rig& rig, const std::string& text) {
  set_clock(rig);
  CodedMessage coded = decode_coded_message(rig.morb.files, text, rig.morb.report);
  rig.morb.report = coded.report;
  rig.morb.profile = coded.profile;
  compacted = coded.text;
  return value_of(coded.status);
}

std::vector<MessageItem> bathy_items(const Morb& m) { return bathy_report(m.profile, m.report.call_sign()).items; }
int16_t bathy_message_length(const Morb& m) {
  const Report report = bathy_report(m.profile, m.report.call_sign());
  return loaded_length(m.goes, report.slot, report.items);
}
std::vector<MessageItem> tesac_items(const Morb& m) { return tesac_report(m.profile, m.report.call_sign()).items; }
int16_t tesac_message_length(const Morb& m) {
  const Report report = tesac_report(m.profile, m.report.call_sign());
  return loaded_length(m.goes, report.slot, report.items);
}

std::vector<std::string> texts(const std::vector<MessageItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.text);
  return out;
}

// The length the loader is told is the loaded text: items, their blanks, and
// the blank before data already in the buffer.
int counted_length(const std::vector<MessageItem>& items, bool holds_data) {
  int n = holds_data ? 0 : -1;
  for (const auto& i : items) n += int(i.text.size()) + 1;
  return n;
}

const std::string kTesac =
    "KKXX 07129 1234/ 32530 14515 12715 40250 88871 "
    "20000 31500 43500 20010 31450 43510 55555 14321 KAOU";

TEST(CodedMessage, TesacHeaderAndLevels) {
  test::Rig rig;
  ASSERT_EQ(decode(rig, kTesac), 0);
  const auto& v = rig.morb.report.values;
  const ProfileMessage& p = rig.morb.profile;
  EXPECT_EQ(rig.morb.report.message_type(), kMessageTypeTesac);
  EXPECT_EQ(p.kind, profile_kind::kTemperatureSalinity);
  EXPECT_EQ(v[52], 7);
  EXPECT_EQ(v[51], 12);
  EXPECT_EQ(v[50], 125);  // digit 9 is not this year's 6: the year before
  EXPECT_EQ(v[53], 12);
  EXPECT_EQ(v[54], 34);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[41], -2550);
  EXPECT_EQ(v[42], 14525);
  EXPECT_EQ(v[332], 1);
  EXPECT_EQ(v[9], 27);
  EXPECT_EQ(v[10], 15);
  EXPECT_EQ(v[11], 250);
  EXPECT_EQ(v[328], 0);
  EXPECT_EQ(v[329], 1);
  EXPECT_EQ(p.tesac_level_count, 2);
  EXPECT_EQ(v[45], 2);
  EXPECT_EQ(v[60], 0);
  EXPECT_EQ(v[61], 10);
  EXPECT_EQ(v[90], 1500);
  EXPECT_EQ(v[121], 3510);
  EXPECT_EQ(v[325], 4321);
  EXPECT_EQ(p.slot(9), "14321");
  EXPECT_EQ(p.slot(10), "/////");
  EXPECT_EQ(rig.morb.report.call_sign().substr(0, 5), "KAOU ");
  // The text is left compacted.
  EXPECT_EQ(compacted.substr(0, 18), "KKXX071291234/3253");
}

TEST(CodedMessage, YearDigitOfThisYearKeepsIt) {
  test::Rig rig;
  std::string text = kTesac;
  text[9] = '6';
  ASSERT_EQ(decode(rig, text), 0);
  EXPECT_EQ(rig.morb.report.values[50], 126);
}

TEST(CodedMessage, LowerCaseAndBlanksAnywhere) {
  test::Rig rig;
  ASSERT_EQ(decode(rig, "kk xx0712 9 1234/32530   14515 88870 20000 31500 kaou  "), 0);
  EXPECT_EQ(rig.morb.profile.slot(1), "07129");
  EXPECT_EQ(rig.morb.profile.kind, profile_kind::kTemperature);
  EXPECT_EQ(rig.morb.report.call_sign().substr(0, 5), "KAOU ");
}

struct FailCase {
  const char* legend;
  std::string text;
};

class CodedMessageFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(CodedMessageFails, WithStatusMinusOneAndNoType) {
  test::Rig rig;
  rig.keyboard.type(" ");  // for the SHIP check's notice
  EXPECT_EQ(decode(rig, GetParam().text), -1);
  EXPECT_EQ(rig.morb.report.message_type(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CodedMessageFails,
    ::testing::Values(
        FailCase{"unknown_first_group", "XXXX 07129 1234/ 32530 14515 88871 KAOU"},
        FailCase{"empty", ""},
        FailCase{"group_beginning_5_after_longitude", "KKXX 07129 1234/ 32530 14515 51234 88871 KAOU"},
        FailCase{"no_section_2_indicator", "KKXX 07129 1234/ 32530 14515 12715 40250 20000 31500 KAOU"},
        FailCase{"letter_in_a_number", "KKXX 07129 12A4/ 32530 14515 88871 KAOU"},
        FailCase{"slash_in_wind_group", "KKXX 07129 1234/ 32530 14515 1//// 88871 KAOU"},
        FailCase{"depth_without_temperature", "KKXX 07129 1234/ 32530 14515 88871 20000 43500 KAOU"},
        FailCase{"bathy_point_unreadable", "JJXX 07129 1234/ 32530 14515 88871 01/51 KAOU"}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(CodedMessage, ShipReportGoesThroughTheShipCheck) {
  test::Rig good;
  good.keyboard.type("\r");  // the check's pause for a command line
  EXPECT_EQ(decode(good, "BBXX KAOU 07124 99125 71450 46/// /2715 10250"), 0);
  EXPECT_EQ(good.morb.report.message_type(), kMessageTypeMet);
  EXPECT_NE(good.screen.dump().find(" Final 07124 99125 71450 46/// /2715 10250"), std::string::npos);
  EXPECT_EQ(good.keyboard.left(), 0u);

  test::Rig bad;
  bad.keyboard.type("\r");
  EXPECT_EQ(decode(bad, "BBXX KAOU 07124 12345"), -1);
  EXPECT_EQ(bad.morb.report.message_type(), 0);
  EXPECT_NE(bad.screen.dump().find("Abort!  Error in reading BBXX report."), std::string::npos) << bad.screen.dump();
}

// WMO code table 1855: iu 0 and 1 (metres per second), 3 and 4 (knots); 2 and
// 5 to 9 mean nothing and refuse the message with a line that says why. A
// group of indicator 4 is the wind when the air temperature follows it or when
// it can not be an air temperature.
TEST(CodedMessage, WindIndicatorZeroOneThreeOrFour) {
  struct Case {
    const char* groups;
    int16_t status;
    const char* slot5;
    const char* slot6;
    int32_t iu;
  } cases[] = {
      {"02715", 0, "02715", "4////", 0},
      {"12715", 0, "12715", "4////", 1},
      {"32715", 0, "32715", "4////", 3},
      {"42715", 0, "42715", "4////", 4},
      {"40515 40250", 0, "40515", "40250", 4},
      {"40250", 0, "/////", "40250", MISSING_INT},
      {"22715", -1, "", "", 0},
      {"52715", -1, "", "", 0},
      {"92715", -1, "", "", 0},
  };
  for (const auto& c : cases) {
    test::Rig rig;
    EXPECT_EQ(decode(rig, std::string("KKXX 07129 1234/ 32530 14515 ") + c.groups + " 88871 KAOU"), c.status)
        << c.groups;
    if (c.status != 0) {
      EXPECT_NE(rig.screen.dump().find(std::string(" Wind group ") + c.groups +
                                       ": the wind indicator iu must be 0, 1, 3 or 4."),
                std::string::npos)
          << rig.screen.dump();
      continue;
    }
    EXPECT_EQ(rig.morb.profile.slot(5), c.slot5) << c.groups;
    EXPECT_EQ(rig.morb.profile.slot(6), c.slot6) << c.groups;
    EXPECT_EQ(rig.morb.report.values[332], c.iu) << c.groups;
  }
}

TEST(CodedMessage, FiftyOneBathyLevelGroupsFail) {
  for (int n : {50, 51}) {
    test::Rig rig;
    std::string text = "JJXX 07129 1234/ 32530 14515 88871";
    for (int i = 0; i < n; ++i) text += " 01251";
    EXPECT_EQ(decode(rig, text + " KAOU"), n == 50 ? 0 : -1) << n;
  }
}

TEST(CodedMessage, WindAndAirTemperatureForms) {
  struct Case {
    const char* groups;
    const char* slot5;
    const char* slot6;
    int32_t air;
  } cases[] = {
      {"///// 41053", "/////", "41053", -53},
      {"4////", "/////", "4////", MISSING_INT},
      {"02715", "02715", "4////", MISSING_INT},
      {"", "/////", "4////", MISSING_INT},
  };
  for (const auto& c : cases) {
    test::Rig rig;
    ASSERT_EQ(decode(rig, std::string("KKXX 07129 1234/ 32530 14515 ") + c.groups + " 88871 KAOU"), 0) << c.groups;
    EXPECT_EQ(rig.morb.profile.slot(5), c.slot5);
    EXPECT_EQ(rig.morb.profile.slot(6), c.slot6);
    EXPECT_EQ(rig.morb.report.values[11], c.air);
  }
}

TEST(CodedMessage, QuadrantsSignThePosition) {
  struct Case {
    const char* lat;
    const char* lon;
    int32_t v41, v42;
  } cases[] = {{"12530", "14515", 2550, 14525},
               {"32530", "14515", -2550, 14525},
               {"52530", "14515", -2550, -14525},
               {"72530", "00001", 2550, -1}};
  for (const auto& c : cases) {
    test::Rig rig;
    ASSERT_EQ(decode(rig, std::string("KKXX 07129 1234/ ") + c.lat + " " + c.lon + " 88871 KAOU"), 0);
    EXPECT_EQ(rig.morb.report.values[41], c.v41) << c.lat;
    EXPECT_EQ(rig.morb.report.values[42], c.v42) << c.lat;
  }
}

TEST(CodedMessage, CallSignBracketKeepsTheConfiguredOne) {
  test::Rig rig;
  rig.morb.report.set_text(kCallSignText, "WTEC");
  ASSERT_EQ(decode(rig, "KKXX 07129 1234/ 32530 14515 88871 20000 31500 ]"), 0);
  EXPECT_EQ(rig.morb.report.call_sign().substr(0, 5), "WTEC ");
}

TEST(CodedMessage, NnxxIsAcceptedAsItStandsButNotLoaded) {
  test::Rig rig;
  ASSERT_EQ(decode(rig, "NNXX 12345 67890"), 0);
  EXPECT_EQ(rig.morb.report.message_type(), kMessageTypeNnxx);
  rig.keyboard.type(" ");
  int16_t status = 0;
  status = value_of(load_tesac_message(rig.morb));
  EXPECT_EQ(status, -1);
  EXPECT_NE(rig.screen.dump().find("Message type can not be sent via GOES.  Aborting send"), std::string::npos);
}

TEST(CodedMessage, BathyFromTheFile) {
  test::Rig rig;
  ASSERT_EQ(decode(rig, "JJYY 07129 1234/ 32530 14515 88871 04299 01251 99901 00180 99903 05600 "
                        "66666 14321 31234 KAOU"),
            0);
  const auto& v = rig.morb.report.values;
  const ProfileMessage& p = rig.morb.profile;
  EXPECT_EQ(rig.morb.report.message_type(), kMessageTypeBathy);
  EXPECT_EQ(p.kind, profile_kind::kBathy);
  EXPECT_EQ(v[328], 1 - 7);  // the second digit for both
  EXPECT_EQ(v[327], 4);
  EXPECT_EQ(v[356], 2);
  EXPECT_EQ(v[349], 99);
  EXPECT_EQ(v[367], 42);
  EXPECT_EQ(p.level_group_count, 5);
  EXPECT_EQ(p.tesac_level_count, 3);
  EXPECT_EQ(v[60], 1);
  EXPECT_EQ(v[90], 251 + 2732);
  EXPECT_EQ(v[61], 100);
  EXPECT_EQ(v[62], 305);
  EXPECT_EQ(v[92], 500 - 600 + 2732);  // above 500: a negative temperature
  EXPECT_EQ(v[325], 4321);
  EXPECT_EQ(v[338], 1);  // k5 less 2
  EXPECT_EQ(v[200], 12);
  EXPECT_EQ(v[225], 34);
  // It goes out as the BATHY report it is.
  rig.morb.goes.bathy_buffer_space = kBathyUsableSize;
  EXPECT_EQ(texts(bathy_items(rig.morb)),
            (std::vector<std::string>{"JJYY", "07129", "1234/", "32530", "14515", "88871", "04299", "01251", "99901",
                                      "00180", "99903", "05600", "66666", "14321", "31234", "KAOU"}));
  EXPECT_EQ(bathy_message_length(rig.morb), counted_length(bathy_items(rig.morb), false));
}

struct LoadCase {
  const char* legend;
  std::string text;
  int16_t kind;
  std::vector<std::string> items;
};

class TesacItems : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TesacItems, AndTheirLength) {
  const LoadCase& c = GetParam();
  for (int16_t space : {kBathyUsableSize, int16_t(300)}) {
    test::Rig rig;
    rig.morb.goes.bathy_buffer_space = space;
    ASSERT_EQ(decode(rig, c.text), 0);
    EXPECT_EQ(rig.morb.profile.kind, c.kind);
    const auto items = tesac_items(rig.morb);
    EXPECT_EQ(texts(items), c.items);
    EXPECT_EQ(tesac_message_length(rig.morb), counted_length(items, space != kBathyUsableSize));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TesacItems,
    ::testing::Values(
        LoadCase{"temperature_and_salinity", kTesac, profile_kind::kTemperatureSalinity,
                 {"KKXX", "07129", "1234/", "32530", "14515", "12715", "40250", "88871", "20000", "31500", "43500",
                  "20010", "31450", "43510", "55555", "14321", "KAOU"}},
        // Salinity missing on the second level: held as 4//// and loaded so.
        LoadCase{"missing_salinity", "KKXX 07129 1234/ 32530 14515 88871 20000 31500 43500 20010 31450 KAOU",
                 profile_kind::kTemperatureSalinity,
                 {"KKXX", "07129", "1234/", "32530", "14515", "88871", "20000", "31500", "43500", "20010", "31450",
                  "4////", "KAOU"}},
        LoadCase{"temperature_only_two_groups_a_level",
                 "KKXX 07129 1234/ 32530 14515 88870 20000 31500 20010 3//// 00000 55555 1//// KAOU",
                 profile_kind::kTemperature,
                 {"KKXX", "07129", "1234/", "32530", "14515", "88870", "20000", "31500", "20010", "3////", "KAOU"}},
        LoadCase{"current_profile", "KKXX 07129 1234/ 32530 14515 88871 66123 20000 27015 20010 28020 KAOU",
                 profile_kind::kCurrent,
                 {"KKXX", "07129", "1234/", "32530", "14515", "88871", "66123", "20000", "27015", "20010", "28020",
                  "KAOU"}}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(CodedMessage, CurrentProfileValues) {
  test::Rig rig;
  ASSERT_EQ(decode(rig, "KKXX 07129 1234/ 32530 14515 88871 66129 20000 27015 KAOU"), 0);
  const auto& v = rig.morb.report.values;
  EXPECT_EQ(rig.morb.report.message_type(), kMessageTypeCurrentProfile);
  EXPECT_EQ(v[337], 1);
  EXPECT_EQ(v[328], 12);  // 9 there means the work digit 2 plus 10
  EXPECT_EQ(v[200], 27);
  EXPECT_EQ(v[225], 15);
  EXPECT_EQ(rig.morb.profile.slot(10), "/////");
}

// Levels beyond the last one a report holds refuse the message with a line:
// read on, they would be taken as the closing text and sent as the call sign.
TEST(CodedMessage, LevelLimits) {
  struct Case {
    const char* indicator;
    int levels_given;
    int16_t status;
    int16_t taken;
  } cases[] = {{"88871", 30, 0, 30}, {"88871", 31, -1, 30}, {"88870", 25, 0, 25}, {"88870", 26, -1, 25}};
  for (const auto& c : cases) {
    test::Rig rig;
    std::string text = std::string("KKXX 07129 1234/ 32530 14515 ") + c.indicator;
    for (int i = 0; i < c.levels_given; ++i) text += " 20001 31500";
    ASSERT_EQ(decode(rig, text + " KAOU"), c.status) << c.indicator << " " << c.levels_given;
    EXPECT_EQ(rig.morb.profile.tesac_level_count, c.taken) << c.indicator;
    if (c.status == 0) {
      EXPECT_EQ(rig.morb.report.call_sign().substr(0, 5), "KAOU ");
    } else {
      EXPECT_NE(rig.screen.dump().find(" TESAC message has more than " + std::to_string(c.taken) +
                                       " levels, more than one report holds: not sent."),
                std::string::npos)
          << rig.screen.dump();
    }
  }
}

// The coded-message file in SDATA under the station directory.
struct FileRig : test::Rig {
  FileRig() {
    set_clock(*this);
    std::filesystem::create_directories(dir.file("SDATA"));
  }
  int16_t read() {
    int16_t status = 42;
    status = value_of(read_coded_message(morb, "sdata\\tesac.dat"));
    return status;
  }
};

TEST(CodedMessageFile, LinesAreJoinedWithoutTheirTrailingBlanks) {
  FileRig rig;
  rig.dir.write("SDATA/TESAC.DAT", "KKXX 07129 1234/ 325   \r\n30 14515 88870\r\n20000 31500 KAOU\r\n\x1a");
  rig.keyboard.type("\r");
  ASSERT_EQ(rig.read(), 0);
  EXPECT_EQ(rig.morb.profile.slot(3), "32530");
  EXPECT_EQ(rig.morb.profile.slot(4), "14515");
  EXPECT_EQ(rig.morb.profile.tesac_level_count, 1);
  const std::string screen = rig.screen.dump();
  EXPECT_NE(screen.find("\nKKXX 07129 1234/ 325\n30 14515 88870\n20000 31500 KAOU\n"
                        "Pause - Please enter a blank line (to continue) or a DOS command."),
            std::string::npos)
      << screen;
  EXPECT_TRUE(rig.shell.commands.empty());
}

TEST(CodedMessageFile, PauseRunsACommandLine) {
  FileRig rig;
  rig.dir.write("SDATA/TESAC.DAT", kTesac + "\n");
  rig.keyboard.type("dir\r");
  ASSERT_EQ(rig.read(), 0);
  EXPECT_EQ(rig.shell.commands, std::vector<std::string>{"dir"});
}

// The 600 characters of the text hold the groups without their blanks: a
// message whose groups run past them is refused as it stands, and nothing of the
// file after the line that ran past is read.
TEST(CodedMessageFile, GroupsRunningPast600CharactersAreRefused) {
  FileRig rig;
  std::string line = "KKXX 07129 1234/ 32530 14515 88870";  // 29 characters besides blanks
  for (int i = 0; i < 120; ++i) line += " 20001 31500";
  rig.dir.write("SDATA/TESAC.DAT", line + "\r\nNEVER READ\r\n");
  rig.keyboard.type("\r");
  EXPECT_EQ(rig.read(), -1);
  EXPECT_EQ(rig.morb.report.message_type(), 0);
  const std::string screen = rig.screen.dump();
  EXPECT_NE(screen.find(" SDATA\\TESAC.DAT holds more than 600 characters besides blanks: not sent."),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("NEVER"), std::string::npos);
}

// Blanks do not count: a message of 30 levels laid out with three blanks
// between groups, over 700 characters as the file has it, is read whole, its
// call sign at the end included.
TEST(CodedMessageFile, BlanksBetweenGroupsDoNotCountAgainstThe600Characters) {
  FileRig rig;
  std::string file = "KKXX   07129   1234/   32530   14515   88871";
  for (int i = 0; i < 30; ++i) file += "\r\n2" + std::string(4, char('0' + i % 10)) + "   31500   43500";
  file += "\r\n55555   14321   WTECABCDE\r\n";
  ASSERT_GT(file.size(), 700u);
  rig.dir.write("SDATA/TESAC.DAT", file);
  rig.keyboard.type("\r");
  ASSERT_EQ(rig.read(), 0) << rig.screen.dump();
  EXPECT_EQ(rig.morb.profile.tesac_level_count, 30);
  EXPECT_EQ(std::string(trim_right(rig.morb.report.call_sign())), "WTECABCDE");
}

// The message must end with its call sign, of letters and digits: a file cut
// short, or garbage where the call sign stands, is refused with a line.
TEST(CodedMessageFile, IncompleteMessageOrBadCallSignIsRefused) {
  struct Case {
    std::string file;
    const char* line;
  } cases[] = {
      {kTesac.substr(0, kTesac.size() - 22) + "\r\n", " The message does not end with a call sign: it is not complete."},
      {kTesac.substr(0, kTesac.size() - 4) + "KA-OU\r\n", " The call sign is not letters and digits.  Aborting send."},
      {kTesac.substr(0, kTesac.size() - 4) + "K\x1b]0;X\r\n", " The call sign is not letters and digits.  Aborting send."},
  };
  for (const auto& c : cases) {
    FileRig rig;
    rig.dir.write("SDATA/TESAC.DAT", c.file);
    rig.keyboard.type("\r");
    EXPECT_EQ(rig.read(), -1) << c.file;
    EXPECT_NE(rig.screen.dump().find(c.line), std::string::npos) << rig.screen.dump();
    EXPECT_EQ(rig.morb.report.message_type(), 0);
  }
}

// A last line without its line end is the message's last line all the same.
TEST(CodedMessageFile, LastLineWithoutLineEnd) {
  for (const std::string end : {"", "\r", "\x1a"}) {
    FileRig rig;
    rig.dir.write("SDATA/TESAC.DAT", kTesac + end);
    rig.keyboard.type("\r");
    ASSERT_EQ(rig.read(), 0) << rig.screen.dump();
    EXPECT_EQ(rig.morb.report.call_sign().substr(0, 5), "KAOU ");
    EXPECT_EQ(rig.morb.profile.tesac_level_count, 2);
  }
}

// A huge file without a line end is read in blocks and only as far as the
// message's 600 characters: quick, and refused for what it is.
TEST(CodedMessageFile, HugeFileWithoutLineEndIsReadOnlyAsFarAsAMessage) {
  FileRig rig;
  std::string head = "KKXX 07129 1234/ 32530 14515 88870";
  while (head.size() < 2000) head += " 20001 31500";
  rig.dir.write("SDATA/TESAC.DAT", head);
  ASSERT_EQ(truncate(rig.dir.file("SDATA/TESAC.DAT").c_str(), 100 << 20), 0);  // 100 MB, sparse
  rig.keyboard.type("\r");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rig.read(), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(CodedMessageFile, MissingFileIsReportedAndFails) {
  FileRig rig;
  rig.keyboard.type("N\r");  // do not end the program
  EXPECT_EQ(rig.read(), -1);
  EXPECT_NE(rig.screen.dump().find("TESAC.DAT"), std::string::npos) << rig.screen.dump();
  EXPECT_EQ(rig.morb.report.message_type(), MISSING_INT);  // nothing was decoded
}

TEST(TesacLoad, SutronTakesTheReportInBufferOne) {
  test::GoesRig r;
  Morb& m = r.morb();
  m.goes.bathy_buffer_space = kBathyUsableSize;
  ASSERT_EQ(decode(r.rig, kTesac), 0);
  test::ready_to_load(r, 500, 500, 426);
  int16_t status = 42;
  status = value_of(load_tesac_message(m));
  EXPECT_EQ(status, 0) << r.screen();
  std::vector<std::string> loads;
  for (const auto& c : r.peer->commands)
    if (c.rfind("L", 0) == 0) loads.push_back(c);
  EXPECT_EQ(loads, std::vector<std::string>{"L1" + std::string(
                                                       "KKXX 07129 1234/ 32530 14515 12715 40250 88871 20000 31500 "
                                                       "43500 20010 31450 43510 55555 14321 KAOU")});
  // One line of header, the levels (four a line), the closing groups.
  EXPECT_NE(r.screen().find("\nKKXX 07129 1234/ 32530 14515 12715 40250 88871\n"
                            "20000 31500 43500 20010 31450 43510 55555 14321 KAOU\n"),
            std::string::npos)
      << r.screen();
}

}  // namespace
}  // namespace morb
