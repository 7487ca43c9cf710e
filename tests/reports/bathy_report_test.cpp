#include "reports/bathy_report.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/sutron_status_answers.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/transmitter.hpp"
#include "goes/message_loader.hpp"
#include "program/report_steps.hpp"

namespace morb {
namespace {

std::vector<MessageItem> bathy_items(const Morb& m) { return bathy_report(m.profile, m.report.call_sign()).items; }
int16_t bathy_message_length(const Morb& m) {
  const Report report = bathy_report(m.profile, m.report.call_sign());
  return loaded_length(m.goes, report.slot, report.items);
}

constexpr int kGoesEnabledWord = 9;

struct Point {
  int16_t depth;  // tenths of a metre
  int16_t temp;   // hundredths of a degree
};

// A drop of 1999-03-07 12:34 at 12.5075 S 145.25 E with the given points and
// nothing given besides.
DropInfo drop_with(const std::vector<Point>& points, bool new_equation = false) {
  DropInfo d;
  d.time = DropTime{.year = 99, .month = 2, .day = 7, .hour = 12, .minute = 34, .second = 0};
  d.latitude = -12.5075f;
  d.longitude = 145.25f;
  d.new_equation = new_equation ? 1 : 0;
  d.point_count = int16_t(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    d.point_depth[i] = points[i].depth;
    d.point_temp[i] = points[i].temp;
  }
  return d;
}

void set_drop(Morb& m, const std::vector<Point>& points, bool new_equation = false) {
  m.report.reset();
  m.drop = drop_with(points, new_equation);
}

std::vector<std::string> levels(const ProfileMessage& p) {
  return {p.level_groups.begin(), p.level_groups.begin() + p.level_group_count};
}

std::vector<std::string> texts(const std::vector<MessageItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.text);
  return out;
}

struct LevelCase {
  const char* legend;
  std::vector<Point> points;
  std::vector<std::string> groups;
};

class BathyLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(BathyLevels, Coding) {
  EXPECT_EQ(levels(code_bathy(drop_with(GetParam().points), ReportValues{})), GetParam().groups);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, BathyLevels,
    ::testing::Values(
        // 10.0 and 10.4 m are both 10 m: the first takes the mean, the second goes.
        LevelCase{"same_metre_takes_the_mean", {{100, 1000}, {104, 1010}, {200, 900}}, {"10101", "20090"}},
        LevelCase{"first_hundred_is_zero", {{950, 1500}, {1000, 1400}, {1050, 1300}},
                  {"95150", "99901", "00140", "05130"}},
        LevelCase{"negative_temperature_adds_500", {{10, -123}, {20, -5}, {30, -4}}, {"01512", "02501", "03000"}},
        LevelCase{"halves_round_away_from_zero", {{15, 2505}, {34, 2504}, {45, -2505}}, {"02251", "03250", "05751"}},
        LevelCase{"hundreds_skipped_are_not_marked", {{500, 1000}, {3505, 400}, {3604, 390}},
                  {"50100", "99903", "51040", "60039"}},
        LevelCase{"deep_hundreds_marker", {{32767, 200}}, {"99932", "77020"}},
        LevelCase{"three_in_one_metre_keep_the_first_pair_mean", {{100, 1000}, {102, 1020}, {104, 2000}},
                  {"10101"}},
        LevelCase{"mean_rounds_halves_away", {{100, -1001}, {101, -1000}}, {"10600"}},
        // 00000 would end the levels: 0.0 at a whole hundred metres goes as minus zero.
        LevelCase{"zero_at_a_whole_hundred_is_minus_zero", {{0, 4}, {1000, -4}, {1010, 0}},
                  {"00500", "99901", "00500", "01000"}}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(BathyHeader, DropTimeAndPosition) {
  struct Case {
    float lat, lon;
    const char* slot3;
    const char* slot4;
  } cases[] = {
      {-12.5075f, 145.25f, "31230", "14515"},  // 12 30.5 S: quadrant 3, whole minutes only
      {-12.5075f, -145.25f, "51230", "14515"},
      {47.999f, -4.5f, "74759", "00430"},      // 47 59.9 N stays 59 minutes
      {59.9999f, 0.0f, "16000", "00000"},      // rounds up into the next degree
      {0.0f, 179.999f, "10000", "17959"},
  };
  for (const auto& c : cases) {
    DropInfo drop = drop_with({{100, 1000}});
    drop.latitude = c.lat;
    drop.longitude = c.lon;
    const ProfileMessage p = code_bathy(drop, ReportValues{});
    EXPECT_EQ(p.slot(3), c.slot3) << c.lat;
    EXPECT_EQ(p.slot(4), c.slot4) << c.lon;
  }
  test::Rig rig;
  set_drop(rig.morb, {{100, 1000}});
  rig.morb.drop.time.year = 105;
  rig.morb.drop.time.month = 11;
  build_bathy_groups(rig.morb);
  EXPECT_EQ(rig.morb.profile.slot(1), "07125");
  EXPECT_EQ(rig.morb.profile.slot(2), "1234/");
  EXPECT_EQ(rig.morb.position.lat_degrees, 12);
  EXPECT_EQ(rig.morb.position.lat_whole_minutes, 30);
  EXPECT_EQ(rig.morb.position.lat_letter, 'S');
}

struct SlotCase {
  const char* legend;
  std::vector<std::pair<int, int32_t>> values;
  bool new_equation;
  int slot;
  const char* group;
};

class BathyOptionalSlots : public ::testing::TestWithParam<SlotCase> {};

TEST_P(BathyOptionalSlots, Coding) {
  const SlotCase& c = GetParam();
  ReportValues values;
  for (auto [k, v] : c.values) values.values[size_t(k)] = v;
  EXPECT_EQ(code_bathy(drop_with({{100, 1000}}, c.new_equation), values).slot(c.slot), c.group);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, BathyOptionalSlots,
    ::testing::Values(
        SlotCase{"wind_missing", {{332, 1}, {10, 15}}, false, 5, "/////"},
        SlotCase{"wind", {{332, 1}, {9, 27}, {10, 15}}, false, 5, "12715"},
        SlotCase{"wind_without_indicator", {{9, 5}, {10, 7}}, false, 5, "/0507"},
        SlotCase{"wind_speed_too_wide", {{332, 4}, {9, 27}, {10, 120}}, false, 5, "427//"},
        SlotCase{"air_missing", {}, false, 6, "4////"},
        SlotCase{"air_positive", {{11, 250}}, false, 6, "40250"},
        SlotCase{"air_zero", {{11, 0}}, false, 6, "40000"},
        SlotCase{"air_negative", {{11, -53}}, false, 6, "41053"},
        SlotCase{"profile_start", {}, false, 7, "88888"},
        SlotCase{"instrument", {{327, 4}, {356, 2}, {349, 99}}, true, 8, "04299"},
        SlotCase{"no_instrument_group_without_new_equation", {{327, 4}, {356, 2}, {349, 99}}, false, 8, ""},
        SlotCase{"bottom_missing", {}, false, 9, "1////"},
        SlotCase{"bottom", {{325, 4321}}, false, 9, "14321"},
        SlotCase{"bottom_shallow", {{325, 56}}, false, 9, "10056"},
        SlotCase{"current_missing", {{200, 12}, {225, 34}}, false, 10, "/////"},
        SlotCase{"current", {{338, 1}, {200, 12}, {225, 34}}, false, 10, "31234"},
        SlotCase{"current_without_speed", {{338, 0}, {200, 12}}, false, 10, "212//"}),
    [](const auto& info) { return std::string(info.param.legend); });

// The drop of every test below: two points, wind, air temperature.
void full_drop(Morb& m, bool new_equation) {
  set_drop(m, {{950, 1500}, {1000, 1400}}, new_equation);
  auto& v = m.report.values;
  v[332] = 1, v[9] = 27, v[10] = 15, v[11] = -53;
  v[327] = 4, v[356] = 2, v[349] = 99;
  m.report.set_text(kCallSignText, "KAOU");
  m.goes.bathy_buffer_space = kBathyUsableSize;
}

TEST(BathyItems, ReportOrderAndLength) {
  struct Case {
    const char* legend;
    bool new_equation;
    std::vector<std::pair<int, int32_t>> values;
    int16_t space;
    std::vector<std::string> items;
  } cases[] = {
      {"with instrument group", true, {}, 500,
       {"JJYY", "07039", "1234/", "31230", "14515", "12715", "41053", "88888", "04299", "95150", "99901", "00140",
        "KAOU"}},
      {"without instrument group", false, {}, 500,
       {"JJXX", "07039", "1234/", "31230", "14515", "12715", "41053", "88888", "95150", "99901", "00140", "KAOU"}},
      // A knots wind alone could read ashore as the air temperature: the blank
      // air temperature group follows it.
      {"knots wind, no air", false, {{332, 4}, {9, 5}, {11, MISSING_INT}}, 500,
       {"JJXX", "07039", "1234/", "31230", "14515", "40515", "4////", "88888", "95150", "99901", "00140", "KAOU"}},
      {"no wind no air", false, {{9, MISSING_INT}, {11, MISSING_INT}}, 500,
       {"JJXX", "07039", "1234/", "31230", "14515", "88888", "95150", "99901", "00140", "KAOU"}},
      {"bottom only", false, {{325, 4321}}, 500,
       {"JJXX", "07039", "1234/", "31230", "14515", "12715", "41053", "88888", "95150", "99901", "00140", "66666",
        "14321", "KAOU"}},
      {"current only, buffer holding data", false, {{338, 1}, {200, 12}, {225, 34}}, 480,
       {"JJXX", "07039", "1234/", "31230", "14515", "12715", "41053", "88888", "95150", "99901", "00140", "66666",
        "31234", "KAOU"}},
      {"bottom and current", true, {{325, 4321}, {338, 1}, {200, 12}, {225, 34}}, 500,
       {"JJYY", "07039", "1234/", "31230", "14515", "12715", "41053", "88888", "04299", "95150", "99901", "00140",
        "66666", "14321", "31234", "KAOU"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    test::Rig rig;
    Morb& m = rig.morb;
    full_drop(m, c.new_equation);
    for (auto [k, v] : c.values) m.report.values[size_t(k)] = v;
    m.goes.bathy_buffer_space = c.space;
    build_bathy_groups(m);
    const auto items = bathy_items(m);
    EXPECT_EQ(texts(items), c.items);
    // The declared length is the loaded text: items and their separating blanks,
    // and the blank that joins it to data already in the buffer.
    int loaded = c.space != kBathyUsableSize ? 1 : 0;
    for (const auto& i : c.items) loaded += int(i.size()) + 1;
    EXPECT_EQ(bathy_message_length(m), loaded - 1);
  }
}

TEST(BathyItems, WithoutNewEquationTheLengthIsSixLess) {
  test::Rig a, b;
  full_drop(a.morb, true);
  full_drop(b.morb, false);
  build_bathy_groups(a.morb);
  build_bathy_groups(b.morb);
  EXPECT_EQ(bathy_message_length(a.morb) - bathy_message_length(b.morb), 6);
  EXPECT_EQ(bathy_message_length(b.morb), 4 + 35 + 6 * 5);  // call sign, base, wind, air, 3 levels
}

TEST(BathyItems, CallSignCountsItsFirstNineCharacters) {
  test::Rig rig;
  full_drop(rig.morb, false);
  rig.morb.report.set_text(kCallSignText, "ABCDEFGHIJKL");
  build_bathy_groups(rig.morb);
  EXPECT_EQ(bathy_items(rig.morb).back().text, "ABCDEFGHI");
  EXPECT_EQ(bathy_message_length(rig.morb), 9 + 35 + 6 * 5);
  rig.morb.report.set_text(kCallSignText, "");
  EXPECT_EQ(bathy_items(rig.morb).back().text, "");
  EXPECT_EQ(bathy_message_length(rig.morb), 35 + 6 * 5);
}

TEST(BathyItems, ScreenLineEndsAfterHeaderEveryTwelfthLevelAndTheLast) {
  test::Rig rig;
  std::vector<Point> points;
  for (int i = 1; i <= 14; ++i) points.push_back({int16_t(i * 50), 1000});  // 5 to 70 m
  set_drop(rig.morb, points, true);
  build_bathy_groups(rig.morb);
  const auto items = bathy_items(rig.morb);
  std::vector<size_t> ends;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].new_line_after) ends.push_back(i);
  // JJYY, slots 1-4, 7, 8 are items 0-6; levels are items 7-20; the call sign 21.
  EXPECT_EQ(ends, (std::vector<size_t>{6, 18, 20}));
}

// A Sutron transmitter that reports an empty BATHY buffer (or the given room),
// and the report of full_drop ready to load.
struct SutronBench {
  explicit SutronBench(int bathy_room = 500, bool new_equation = false) {
    test::ready_to_load(r, 1000, bathy_room, 426);
    full_drop(r.morb(), new_equation);
  }
  int16_t load() {
    build_bathy_groups(r.morb());
    int16_t status = 42;
    status = value_of(load_bathy_message(r.morb()));
    return status;
  }
  std::vector<std::string> load_commands() const {
    std::vector<std::string> out;
    for (const auto& c : r.peer->commands)
      if (c.rfind("L", 0) == 0) out.push_back(c);
    return out;
  }
  test::GoesRig r;
};

TEST(BathyLoad, SutronTakesTheWholeReportInOneCommand) {
  for (int room : {500, 480}) {
    SCOPED_TRACE(room);
    SutronBench b(room, true);
    b.r.morb().report.values[325] = 4321;
    EXPECT_EQ(b.load(), value_of(goes_status::kOk)) << b.r.screen();
    const std::string items =
        "JJYY 07039 1234/ 31230 14515 12715 41053 88888 04299 95150 99901 00140 66666 14321 KAOU";
    EXPECT_EQ(b.load_commands(), std::vector<std::string>{(room == 500 ? "L1" : "L1 ") + items});
  }
}

TEST(BathyLoad, EchoBreaksLinesAfterTheHeaderAndTheLevels) {
  SutronBench b;
  ASSERT_EQ(b.load(), value_of(goes_status::kOk));
  EXPECT_NE(b.r.screen().find("\nJJXX 07039 1234/ 31230 14515 12715 41053 88888\n95150 99901 00140\nKAOU\n"),
            std::string::npos)
      << b.r.screen();
}

// The report of full_drop without instrument group is 69 characters, 70 with the
// blank that joins it to data already in the buffer. The length is declared from
// the buffer space of the stored transmitter status, before the listing reads it
// anew.
TEST(BathyLoad, DeclaredLengthMeetsTheRoomLeft) {
  for (int room : {70, 69}) {
    SCOPED_TRACE(room);
    SutronBench b(room);
    b.r.morb().goes.bathy_buffer_space = int16_t(room);
    if (room < 70) b.r.rig.keyboard.type("x");
    const int16_t status = b.load();
    if (room == 70) {
      EXPECT_EQ(status, value_of(goes_status::kOk));
      EXPECT_EQ(b.load_commands().size(), 1u);
      continue;
    }
    EXPECT_EQ(status, value_of(goes_status::kNoRoom));
    EXPECT_TRUE(b.load_commands().empty());
    EXPECT_NE(b.r.screen().find(" Buffer space needed is:  70   Available is:  69"), std::string::npos)
        << b.r.screen();
  }
}

TEST(BathyLoad, SilentTransmitterOnTheLoadCommandFailsIt) {
  SutronBench b;
  auto* peer = b.r.peer.get();
  peer->answer_for = [peer](const std::string& c, std::string& a) {
    if (c.rfind("L1", 0) == 0) return false;
    auto it = peer->answers.find(c);
    a = it == peer->answers.end() ? "OK" : it->second;
    return true;
  };
  b.r.rig.keyboard.press('x', false, b.r.rig.clock.monotonic_us() + 500000000);
  EXPECT_EQ(b.load(), value_of(goes_status::kFailed));
  EXPECT_EQ(b.load_commands().size(), 1u);
  EXPECT_NE(b.r.screen().find(" Sutron GOES failed to respond with valid prompt."), std::string::npos);
}

TEST(BathyLoad, SynergeticsGetsTheItemsInItsBathyBuffer) {
  test::SynergeticsRig r;
  Morb& m = r.morb();
  m.console.trace.close();
  m.system.word(kGoesEnabledWord) = 1;
  m.goes.bathy_physical_buffer_size = 500;
  m.goes.met_physical_buffer_size = 426;
  full_drop(m, true);
  build_bathy_groups(m);  // the peer reports 480 free: the buffer holds data
  int16_t status = 42;
  // Clocks agree, away from any transmission.
  r.set_time_of_day(13, 30, 0);
  r.peer->status_lines[5] = "261231 133000";
  status = value_of(load_bathy_message(m));
  EXPECT_EQ(status, value_of(goes_status::kOk)) << r.screen();
  EXPECT_EQ(r.peer->bathy_text, "DATA  JJYY 07039 1234/ 31230 14515 12715 41053 88888 04299 95150 99901 00140 KAOU");
  EXPECT_EQ(r.peer->met_text, "");
  EXPECT_FALSE(m.com.com_is_open(m.goes.port));
}

}  // namespace
}  // namespace morb
