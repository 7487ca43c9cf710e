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

}  // namespace
}  // namespace morb
