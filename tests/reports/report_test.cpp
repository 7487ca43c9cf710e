// Reports as values: their length from their items, the MET report of a record,
// and the room a report asks for in its slot's buffer.
#include "reports/report.hpp"

#include <gtest/gtest.h>

#include <string>

#include "goes/goes_config.hpp"
#include "goes/message_loader.hpp"
#include "reports/met_record.hpp"
#include "reports/ship_report.hpp"

namespace morb {
namespace {

// A MET.DAT line: date and time, sent mark, call sign, slots 1-5, slot 21, slots 6-20.
std::string met_line(const std::string& call7, const std::string& slot5, const std::string& slot21) {
  return "2612311400  " + call7 + "31234" "99123" "51234" "41598" + slot5 + slot21 +
         "10123" "21001" "40123" "52010" "70222" "81234" "22214" "01234" "20101" "31212" "40101" "50202"
         "61234" "81111" "12345" "XYZ" "  " "  1 22333-12";
}

MetRecord record_of(const std::string& line) {
  MetRecord record;
  EXPECT_EQ(parse_met_record(line, record), 0);
  return record;
}

TEST(Report, LengthCountsItemsWithoutTrailingBlanksAndOneBlankBetween) {
  EXPECT_EQ((Report{"BATHY", kProfileSlot, {}}).length(), 0);
  EXPECT_EQ((Report{"BATHY", kProfileSlot, {{"JJXX"}}}).length(), 4);
  EXPECT_EQ((Report{"BATHY", kProfileSlot, {{"JJXX  "}, {"12345"}, {"KAOU   "}}}).length(), 4 + 1 + 5 + 1 + 4);
  EXPECT_EQ((Report{"BATHY", kProfileSlot, {{"JJXX"}, {"   "}}}).length(), 5);  // an empty item keeps its blank
}

TEST(MetReport, ItemsOfTheRecordAsAValue) {
  const Report want{"MET",
                    kMetSlot,
                    {{"BBXX"}, {"ABCD   ", true}, {"31234"}, {"99123"}, {"51234"}, {"41598"}, {"31099"},
                     {"00105"}, {"10123"}, {"21001"}, {"40123"}, {"52010"}, {"70222", true}, {"81234"},
                     {"22214"}, {"01234"}, {"20101"}, {"31212"}, {"40101"}, {"50202"}, {"61234"}, {"81111"},
                     {"ICE"}, {"12345"}}};
  EXPECT_EQ(met_report(record_of(met_line("ABCD   ", "31099", "00105"))), want);
  // Without a wind speed of 99 units the "00fff" group stays out.
  Report without = want;
  without.items.erase(without.items.begin() + 7);
  without.items[6].text = "31012";
  EXPECT_EQ(met_report(record_of(met_line("ABCD   ", "31012", "00105"))), without);
}

TEST(MetReport, TheLongestRecordFillsTheReservedRoom) {
  EXPECT_EQ(met_report(record_of(met_line("ABCDEFG", "31099", "00105"))).length(), kMetMessageLength);
  EXPECT_EQ(met_report(record_of(met_line("ABCD   ", "31012", "00105"))).length(), 133);
}

TEST(RoomNeeded, OwnLengthWithTheJoiningBlankAfterData) {
  const Report bathy{"BATHY", kProfileSlot, {{"JJXX"}, {"KAOU"}}};
  const Report longest_met = met_report(record_of(met_line("ABCDEFG", "31099", "00105")));
  const Report short_met = met_report(record_of(met_line("ABCD   ", "31012", "00105")));
  struct Case {
    const char* legend;
    const Report& report;
    int16_t bathy_space, met_space, needed;
  } cases[] = {
      {"profile into an empty buffer", bathy, kBathyUsableSize, 0, 9},
      {"profile after data", bathy, 480, 0, 10},
      {"MET into an empty buffer", short_met, 0, kMetUsableSize, 133},
      {"short MET after data", short_met, 0, 300, 134},
      {"longest MET after data needs its joining blank too", longest_met, 0, 300, 143},
  };
  for (const auto& c : cases) {
    GoesConfig goes;
    goes.bathy_buffer_space = c.bathy_space;
    goes.met_buffer_space = c.met_space;
    EXPECT_EQ(loaded_length(goes, c.report.slot, c.report.items), c.needed) << c.legend;
  }
}

// The log's length and the room shown as needed are one count: the message's
// own length, and the joining blank of a buffer that holds data on the screen
// only; over 600 characters too, for every model.
TEST(RoomNeeded, TheLoggedLengthIsTheRoomNeededWithoutTheJoiningBlank) {
  std::vector<MessageItem> long_items{{"KKXX"}};
  for (int i = 0; i < 100; ++i) long_items.push_back({"20000"});
  long_items.push_back({"WTECABCDE   "});
  const std::vector<MessageItem> blank_last{{"JJXX"}, {"KAOU"}, {"   "}};
  struct Case {
    const char* legend;
    int16_t model;
    const std::vector<MessageItem>& items;
    int16_t own;
  } cases[] = {
      {"Sutron, 614 characters", kModelSutron, long_items, 4 + 100 * 6 + 10},
      {"Synergetics, 614 characters", kModelSynergetics, long_items, 4 + 100 * 6 + 10},
      {"Sutron: the load command goes without trailing blanks", kModelSutron, blank_last, 9},
      {"Synergetics: every blank goes in", kModelSynergetics, blank_last, 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_length(c.model, c.items), c.own) << c.legend;
    for (int16_t space : {kBathyUsableSize, int16_t(kBathyUsableSize - 20)}) {
      GoesConfig goes;
      goes.model = c.model;
      goes.bathy_buffer_space = space;
      const int joining = space == kBathyUsableSize ? 0 : 1;
      EXPECT_EQ(loaded_length(goes, kProfileSlot, c.items), c.own + joining) << c.legend << " space " << space;
    }
  }
}

}  // namespace
}  // namespace morb
