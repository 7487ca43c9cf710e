// The SHIP checker: a compacted "BBXX" report decoded into the report values and
// placed into the group slots.
#include "reports/ship_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "support/fakes.hpp"

namespace morb::test {
namespace {

// Section 0 with a four-character call sign, both sections, and the ice group.
const std::string kHead = "BBXXABCD" "31124" "99123" "51234" "41598" "31012";
const std::string kSections = "10123" "21012" "40123" "52010" "70222" "81234" "22214" "01234" "20101" "31212"
                              "40101" "50202" "61234" "81111" "ICE12345";

struct Checked {
  explicit Checked(const std::string& report, const std::string& typed = "\r", const std::string& laid_out = "") {
    Morb& m = rig.morb;
    m.report.message_type() = kMessageTypeTesac;
    std::string text = report;
    text.resize(600, ' ');
    rig.keyboard.type(typed);
    rig.screen.go_to(5, 1);  // below the clock of the key wait
    check = check_ship_report(m.files, text, m.report, laid_out);
  }
  int32_t v(int i) const { return check.report.values[size_t(i)]; }
  const std::string& slot(int s) const { return check.slots.slot(s); }
  bool passed() const { return check.report.message_type() != 0; }
  std::string screen() const { return rig.screen.dump(); }
  Rig rig;
  ShipCheck check;
};

TEST(ShipCheck, FullReportFillsValuesAndSlots) {
  Checked c(kHead + kSections);
  ASSERT_TRUE(c.passed()) << c.screen();
  EXPECT_EQ(c.check.report.call_sign(), "ABCD" + std::string(60, ' '));
  const std::vector<std::pair<int, int32_t>> want = {
      {52, 31},    {53, 12},     {2, 1},   {41, -1230}, {42, -12340}, {1, 5},   {23, 1},   {5, 5},   {6, 8},
      {7, 3},      {9, 10},      {10, 12}, {11, 123},   {12, -1},     {13, 123}, {14, 2},  {15, 10}, {16, 2},
      {17, 2},     {18, 2},      {19, 1},  {20, 2},     {21, 3},      {22, 4},  {200, 1},  {225, 4}, {150, -6},
      {175, -6},   {344, 1},     {90, -234}, {358, 0},  {24, 1},      {25, 1},  {26, 12},  {27, 12}, {28, 1},
      {30, 1},     {29, 2},      {31, 2},  {32, 1},     {33, 23},     {34, 4},  {343, 1},  {40, -111}, {357, 0},
      {35, 1},     {36, 2},      {37, 3},  {38, 4},     {39, 5},      {54, 0},  {50, MISSING_INT}};
  for (const auto& [index, value] : want) EXPECT_EQ(c.v(index), value) << "value " << index;
  const std::vector<std::string> slots = {"31124", "99123", "51234", "41598", "31012", "10123", "21012",
                                          "40123", "52010", "70222", "81234", "22214", "01234", "20101",
                                          "31212", "40101", "50202", "61234", "81111", "12345", "00///"};
  for (int s = 1; s <= 21; ++s) EXPECT_EQ(c.slot(s), slots[size_t(s - 1)]) << "slot " << s;
  EXPECT_EQ(c.screen().find("Abort!"), std::string::npos);
}

TEST(ShipCheck, ShowsTheThreeRowsAndPauses) {
  Checked c(kHead + kSections);
  const std::string screen = c.screen();
  EXPECT_NE(screen.find("\n\n Field YYGGI 99LLL QLLLL 4ihVV Nddff 1sTTT 2sTT/ 4PPPP 5appp 7wwWW\n"
                        "       8NCCC 222Dv 0sTTT 2PPHH 3dddd 4PPHH 5PPHH 6IEER 8STTT cSbDz 00fff\n"
                        "\n Input 31124 99123 51234 41598 31012 10123 21012 40123 52010 70222\n"
                        "       81234 22214 01234 20101 31212 40101 50202 61234 81111 12345\n"
                        "\n Final 31124 99123 51234 41598 31012 10123 21012 40123 52010 70222\n"
                        "       81234 22214 01234 20101 31212 40101 50202 61234 81111 12345 00///\n"
                        "Pause - Please enter a blank line (to continue) or a DOS command.\n"),
            std::string::npos)
      << screen;
  EXPECT_TRUE(c.rig.shell.commands.empty());
  EXPECT_EQ(c.rig.keyboard.left(), 0u);
}

TEST(ShipCheck, LongInputRowGoesOnInTheSameLayout) {
  // 25 groups: a third line of input in the label's column, after an empty line.
  std::string sections;
  for (int i = 0; i < 20; ++i) sections += "10123";
  Checked c(kHead + sections);
  EXPECT_NE(c.screen().find("       10123 10123 10123 10123 10123 10123 10123 10123 10123 10123 10123\n"
                            "\n 10123 10123 10123 10123\n\n Final"),
            std::string::npos)
      << c.screen();
}

TEST(ShipCheck, TypedLineIsRunAsADosCommand) {
  Checked c(kHead + kSections, "dir a:\r");
  EXPECT_EQ(c.rig.shell.commands, std::vector<std::string>{"dir a:"});
}

// A report value or slot after checking one variant of the report.
struct Variant {
  const char* legend;
  std::string report;
  bool passes;
  int value;  // 0: no value checked
  int32_t expected;
  int slot = 0;  // 0: no slot checked
  std::string slot_text = "";
};

class ShipCheckVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(ShipCheckVariants, DecodeAsTheCodeSays) {
  const Variant& p = GetParam();
  Checked c(p.report);
  EXPECT_EQ(c.passed(), p.passes) << c.screen();
  if (p.value != 0) {
    EXPECT_EQ(c.v(p.value), p.expected);
  }
  if (p.slot != 0) {
    EXPECT_EQ(c.slot(p.slot), p.slot_text);
  }
}

const std::string kCall = "BBXXABCD31124";
INSTANTIATE_TEST_SUITE_P(
    Cases, ShipCheckVariants,
    ::testing::Values(
        Variant{"four_letter_call_sign", kHead + kSections, true, 41, -1230},
        Variant{"six_letter_call_sign_fails", "BBXXABCDEF3112499123512344159831012" + kSections, false, 0, 0},
        Variant{"five_letter_call_sign", "BBXXABCDE3112499123512344159831012" + kSections, true, 52, 31},
        Variant{"visibility_slashes", kCall + "99123" "51234" "415//" "31012" + kSections, true, 6, MISSING_INT},
        Variant{"visibility_95", kCall + "99123" "51234" "41595" "31012" + kSections, true, 6, 5},
        Variant{"north_east", kCall + "99123" "11234" "41598" "31012" + kSections, true, 42, 12340},
        Variant{"wind_99_with_slashed_speed", kCall + "99123" "51234" "41598" "31099" "00///" + kSections, true,
                10, 99, 21, "00///"},
        Variant{"wind_99_with_speed", kCall + "99123" "51234" "41598" "31099" "00105" + kSections, true, 10,
                105, 21, "00105"},
        Variant{"ship_movement_skipped", kCall + "99123" "51234" "41598" "31012" "222//" "ICE/////", true, 200,
                MISSING_INT, 12, "222//"},
        Variant{"ship_direction_9", kCall + "99123" "51234" "41598" "31012" "22290" "ICE/////", true, 150,
                MISSING_INT, 12, "22290"},
        Variant{"ship_direction_8_is_north", kCall + "99123" "11234" "41598" "31012" "22284" "ICE/////", true,
                150, -9, 12, "22284"},  // 17.5 kn north: 0.875 degrees south
        Variant{"wet_bulb_slashes_resets_dew_point", kCall + "99123" "51234" "41598" "31012" "21012" "22214"
                "8////" "ICE/////", true, 40, MISSING_INT, 7, "2////"},
        Variant{"relative_humidity_keeps_dew_point_slot", kCall + "99123" "51234" "41598" "31012" "29095"
                "22214" "ICE/////", true, 40, 95, 7, "29095"},
        Variant{"wet_bulb_kind_2", kCall + "99123" "51234" "41598" "31012" "22214" "82105" "ICE/////", true,
                357, 1, 19, "82105"},
        Variant{"wet_bulb_kind_9_unknown", kCall + "99123" "51234" "41598" "31012" "22214" "89105" "ICE/////",
                true, 357, MISSING_INT},
        Variant{"no_dew_point_before_section_2", kCall + "99123" "51234" "41598" "31012" "10123" "22214"
                "ICE/////", true, 225, 4, 7, "2////"},
        Variant{"wave_period_99", kCall + "99123" "51234" "41598" "31012" "22214" "29901" "ICE/////", true, 24,
                14},
        Variant{"swell_direction_99", kCall + "99123" "51234" "41598" "31012" "22214" "39912" "ICE/////", true,
                26, 62},
        Variant{"sea_temperature_method", kCall + "99123" "51234" "41598" "31012" "22214" "04123" "ICE/////",
                true, 358, 2},
        Variant{"sea_temperature_indicator_7", kCall + "99123" "51234" "41598" "31012" "22214" "07123"
                "ICE/////", true, 358, MISSING_INT},
        Variant{"ice_group", kHead + kSections, true, 0, 0, 20, "12345"},
        // The blank forms the check writes for empty slots are groups of the report.
        Variant{"swell_blank_forms", kCall + "99123" "51234" "41598" "31012" "22214" "4////" "5////" "ICE/////",
                true, 28, MISSING_INT, 16, "4////"},
        Variant{"every_blank_form", kCall + "99123" "51234" "41598" "31012" "1////" "2////" "4////" "5////"
                "7////" "8////" "222//" "0////" "2////" "3////" "4////" "5////" "6////" "8////" "ICE/////",
                true, 31, MISSING_INT, 17, "5////"},
        // The pressure tendency with either part missing is a valid group.
        Variant{"tendency_without_its_amount", kCall + "99123" "51234" "41598" "31012" "40123" "56///" "ICE/////",
                true, 14, 6, 9, "56///"},
        Variant{"tendency_amount_left_missing", kCall + "99123" "51234" "41598" "31012" "40123" "56///"
                "ICE/////", true, 15, MISSING_INT},
        Variant{"tendency_amount_without_characteristic", kCall + "99123" "51234" "41598" "31012" "5/012"
                "ICE/////", true, 15, 12, 9, "5/012"},
        Variant{"tendency_with_a_letter_fails", kCall + "99123" "51234" "41598" "31012" "56A//" "ICE/////",
                false, 14, 6},
        Variant{"letter_out_of_order_fails", kCall + "99123" "51234" "41598" "31012" "10123" "A1234", false, 11,
                123},
        Variant{"digits_out_of_order_become_the_ice_group", kCall + "99123" "51234" "41598" "31012" "22214"
                "10123", true, 0, 0, 20, "10123"},
        Variant{"letter_in_a_field_fails", kCall + "99123" "51234" "41598" "31012" "1A123" "ICE/////", false, 0,
                0},
        Variant{"report_ending_with_the_wind_groups", kCall + "99123" "51234" "41598" "31012", true, 10, 12},
        Variant{"report_ending_with_the_speed_group", kCall + "99123" "51234" "41598" "31099" "00123", true, 10,
                123}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(ShipCheck, FailureShowsTheAbortLineAndWhatWasPlaced) {
  Checked c("BBXXABCDEF3112499123512344159831012");
  EXPECT_FALSE(c.passed());
  const std::string screen = c.screen();
  EXPECT_NE(screen.find("Abort!  Error in reading BBXX report.\n\n Field YYGGI"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\n Final" + std::string(30, ' ') + " 1//// 2//// 4//// 5//// 7////\n"
                        "       8//// 222// 0//// 2//// 3//// 4//// 5//// 6//// 8//// ///// 00///\n"),
            std::string::npos)
      << screen;
}

TEST(ShipCheck, ValuesDecodedBeforeAFailureStay) {
  Checked c(kCall + "99123" "51234" "41598" "31012" "10123" "2A012");
  EXPECT_FALSE(c.passed());
  EXPECT_EQ(c.v(11), 123);
  EXPECT_EQ(c.slot(6), "10123");
  EXPECT_EQ(c.v(12), MISSING_INT);
}

TEST(DeadReckonBack, StepsBackAlongTheCourse) {
  struct Case {
    float course, speed, lat, lon, earlier_lat, earlier_lon;
  } cases[] = {
      {0, 20, 10, 20, 9, 20},           // north at 20 kn: one degree south three hours ago
      {90, 20, 0, 20, 0, 19},           // east on the equator: one degree of longitude west
      {90, 20, 60, 20, 60, 18},         // east at 60 N: a degree of longitude is half as long
      {180, 0, -5, -30, -5, -30},       // stopped
  };
  for (const auto& c : cases) {
    ShipWork w;
    w.course = c.course;
    w.speed = c.speed;
    w.latitude = c.lat;
    w.longitude = c.lon;
    dead_reckon_back(w);
    EXPECT_NEAR(w.earlier_latitude, c.earlier_lat, 1e-4) << c.course;
    EXPECT_NEAR(w.earlier_longitude, c.earlier_lon, 2e-2) << c.course;
  }
}

}  // namespace
}  // namespace morb::test
