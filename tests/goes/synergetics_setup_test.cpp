#include "goes/synergetics_setup.hpp"

#include <gtest/gtest.h>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "goes/goes_initialise.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "base/clock_convert.hpp"

namespace morb::test {
namespace {

using Lines = std::vector<std::string>;

struct SynergeticsSetupTest : ::testing::Test {
  SynergeticsSetupTest() {
    GoesConfig& g = r.morb().goes;
    g.slots = {MessageSlot{"1234ABCD", 97, 0, 30000, 1500, 1}, MessageSlot{"5678EF01", 101, 1, 60000, 0, 0}};
    r.morb().console.listing.open(ChannelDevice::Screen);
    r.set_time_of_day(14, 0, 0);
  }
  int16_t run() {
    int16_t status = 7;
    status = value_of(synergetics_setup(r.link()));
    EXPECT_FALSE(r.morb().com.com_is_open(0));
    return status;
  }
  // The PC clock (UTC seconds, microseconds) when the peer received a line.
  int64_t pc_us_at(const SynergeticsPeer::Line& l) { return l.at_us + r.rig.clock.utc_us() - r.now_us(); }
  int64_t pc_seconds_at(const SynergeticsPeer::Line& l) { return pc_us_at(l) / 1000000; }
  // "S" and its carriage return at the rig's 9600 bit/s 8N1.
  static constexpr int64_t kStartLineUs = 2083;
  const SynergeticsPeer::Line& line(const std::string& text) {
    for (const auto& l : r.peer->lines)
      if (l.text == text) return l;
    ADD_FAILURE() << "no line " << text;
    return r.peer->lines.front();
  }
  static int64_t at_1231(int h, int mi, int s) { return 1798675200LL + h * 3600 + mi * 60 + s; }

  SynergeticsRig r;
};

TEST_F(SynergeticsSetupTest, FromRunModeProgramsTheSlotsSetsTheClockAndRunsAgain) {
  r.morb().system.word(6) = 1500;  // message delay
  EXPECT_EQ(run(), 0);
  // The window guard of the first mode query brought the BATHY time up to date.
  EXPECT_EQ(r.peer->texts(), (Lines{"", "SETUP", "KLOV*", "", "IB 1234ABCD", "097 CB", "0 PB",
                                    "03 00 00 FB", "15 15 00 AB", "IM 5678EF01", "101 CM", "1 PM",
                                    "06 00 00 FM", "18 00 00 AM", "MET.OFF", "26 12 31 14 00 14 T",
                                    "S", "R"}));
  EXPECT_EQ(r.peer->mode, 'R');
  // Two mode queries with their drains, then 14:00:10 and a bit: the clock
  // line carries 14 s, and "S" goes out so that its carriage return is in then
  // (two characters at 9600 bit/s before it).
  EXPECT_EQ(pc_us_at(line("S")), at_1231(14, 0, 14) * 1000000 - kStartLineUs);
  EXPECT_EQ(pc_seconds_at(line("26 12 31 14 00 14 T")), at_1231(14, 0, 10));
  const std::string screen = r.screen();
  EXPECT_NE(screen.find("BATHY 1234ABCD CH 097\nMET   5678EF01 CH 101\nCLOCK 26/12/31 14:07:10"),
            std::string::npos)
      << screen;
  const std::string trace = r.trace();
  EXPECT_NE(trace.find(" return23 |CLOCK 26/12/31 14:07:10       |"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("KLOV*"), std::string::npos);
  // The message delay ends it, 1.5 s after the last answer line.
  EXPECT_EQ(r.now_us() - line("R").at_us, 20000 + 1500000);
}

TEST_F(SynergeticsSetupTest, AlreadyInSetupModeNeedsNoAccessWord) {
  r.peer->mode = 'S';
  EXPECT_EQ(run(), 0);
  const Lines t = r.peer->texts();
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(Lines(t.begin(), t.begin() + 3), (Lines{"", "", "IB 1234ABCD"}));
}

TEST_F(SynergeticsSetupTest, ATransmitterThatStaysOutOfSetupModeIsListedAndFails) {
  r.peer->access_word = "OTHER";
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(r.peer->texts(), (Lines{"", "SETUP", "KLOV*", ""}));
  EXPECT_NE(r.screen().find("\n\n GOES did not go to SETUP mode.\n\n"), std::string::npos) << r.screen();
}

TEST_F(SynergeticsSetupTest, AFailedModeQuerySendsNothingMore) {
  struct Case {
    const char* legend;
    char mode;
    bool silent;
    size_t lines;
  } cases[] = {{"silent", 'R', true, 10}, {"power-on mode", 'P', false, 1}};
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.morb().console.listing.open(ChannelDevice::Screen);
    rig.peer->mode = c.mode;
    rig.peer->silent = c.silent;
    int16_t status = 7;
    status = value_of(synergetics_setup(rig.link()));
    EXPECT_EQ(status, -1) << c.legend;
    EXPECT_EQ(rig.peer->texts(), Lines(c.lines, "")) << c.legend;
    EXPECT_EQ(rig.screen().find("did not go"), std::string::npos) << c.legend;
    EXPECT_FALSE(rig.morb().com.com_is_open(0));
  }
}

TEST_F(SynergeticsSetupTest, EscDuringTheFirstDrainIsAFailure) {
  // Any other status would read as success to goes_initialise.
  r.rig.keyboard.press(keys::kEsc, false, r.now_us() + 2000000);
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(r.peer->texts(), Lines{""});
}

TEST_F(SynergeticsSetupTest, AClockLineAtSecond52OrLaterWaitsForTheNextMinute) {
  struct Case {
    int second;  // of the PC clock when the clock step starts
    std::string clock_line;
    int64_t s_at;
  } cases[] = {
      {51, "26 12 31 14 06 55 T", at_1231(14, 6, 55)},
      {52, "26 12 31 14 07 04 T", at_1231(14, 7, 4)},
      {59, "26 12 31 14 07 04 T", at_1231(14, 7, 4)},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.peer->mode = 'S';
    GoesConfig& g = rig.morb().goes;
    g.bathy().id = g.met().id = "XXXXXXXX";
    g.bathy().enabled = g.met().enabled = 1;  // no slot commands at all
    // Two mode queries with their drains take 10.04 s before the clock step.
    rig.set_time_of_day(14, 6, c.second - 10, -40000);
    int16_t status = 7;
    status = value_of(synergetics_setup(rig.link()));
    EXPECT_EQ(status, 0);
    const Lines t = rig.peer->texts();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[2], c.clock_line) << c.second;
    const int64_t s_at_us = rig.peer->lines[3].at_us + rig.rig.clock.utc_us() - rig.now_us();
    EXPECT_EQ(s_at_us, c.s_at * 1000000 - kStartLineUs) << c.second;
  }
}

TEST_F(SynergeticsSetupTest, AClockLineAnsweredLateDoesNotDelayTheStartByAMinute) {
  r.peer->answers["26 12 31 14 00 14 T"] = {};  // no answer: five 3 s reads
  EXPECT_EQ(run(), 0);
  const auto& clock_line = line("26 12 31 14 00 14 T");
  EXPECT_EQ(line("S").at_us - clock_line.at_us, 15000000);
}

TEST(SynergeticsSlotCommands, OnlyAUsableSlotIsProgrammedAndOffIsAlwaysSent) {
  struct Case {
    const char* legend;
    std::string id;
    int16_t channel;
    int32_t interval;
    int32_t time;
    int16_t enabled;
    Lines lines;
  } cases[] = {
      {"usable", "0A1B2C3D", 5, 10000, 3000, 1,
       {"IB 0A1B2C3D", "005 CB", "3 PB", "01 00 00 FB", "00 30 00 AB"}},
      {"usable, off", "0A1B2C3D", 266, 240000, 0, 0,
       {"IB 0A1B2C3D", "266 CB", "3 PB", "24 00 00 FB", "00 00 00 AB", "BATHY.OFF"}},
      {"unused ID", "XXXXXXXX", 5, 10000, 3000, 1, {}},
      {"unused ID, off", "XXXXXXXX", 5, 10000, 3000, 0, {"BATHY.OFF"}},
      {"no channel", "0A1B2C3D", -1, 10000, 3000, 1, {}},
      {"no interval", "0A1B2C3D", 5, 0, 3000, 1, {}},
      {"no time", "0A1B2C3D", 5, 10000, -1, 0, {"BATHY.OFF"}},
      {"channel too wide, control byte in the ID", "0A\r1B2C3", 1234, 10000, 0, 1,
       {"IB 0A 1B2C3", "*** CB", "3 PB", "01 00 00 FB", "00 00 00 AB"}},
  };
  for (const auto& c : cases) {
    GoesConfig g;
    g.bathy().id = c.id;
    g.bathy().channel = c.channel;
    g.bathy().preamble = 3;
    g.bathy().interval = c.interval;
    g.bathy().time = c.time;
    g.bathy().enabled = c.enabled;
    EXPECT_EQ(synergetics_slot_commands(kBathySlotIndex, g.bathy()), c.lines) << c.legend;
  }
  GoesConfig g;
  g.met().id = "12345678";
  g.met().channel = 1;
  g.met().interval = 30000;
  g.met().enabled = 0;
  EXPECT_EQ(synergetics_slot_commands(kMetSlotIndex, g.met()),
            (Lines{"IM 12345678", "001 CM", "0 PM", "03 00 00 FM", "00 00 00 AM", "MET.OFF"}));
}

TEST(SynergeticsClockLine, TwoDigitFieldsAndYear96ForAYearOfCenturyZero) {
  struct Case {
    int16_t year, month, day, hour, minute, second;
    const char* line;
  } cases[] = {
      {126, 11, 31, 14, 7, 4, "26 12 31 14 07 04 T"},
      {100, 1, 29, 0, 0, 55, "96 02 29 00 00 55 T"},
      {200, 0, 1, 23, 59, 4, "96 01 01 23 59 04 T"},
      {99, 0, 9, 9, 9, 9, "99 01 09 09 09 09 T"},
      {101, 5, 3, 1, 2, 3, "01 06 03 01 02 03 T"},
  };
  for (const auto& c : cases) {
    BrokenDownTime t;
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
    EXPECT_EQ(synergetics_clock_line(t), c.line);
  }
}

TEST_F(SynergeticsSetupTest, InitialisationResetsThenSetsUp) {
  r.peer->mode = 'R';
  int16_t status = 7;
  status = value_of(goes_initialise(r.link()));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.peer->resets, 2);
  EXPECT_EQ(r.peer->mode, 'R');
  EXPECT_EQ(r.peer->texts().back(), "R");
  EXPECT_FALSE(r.morb().com.com_is_open(0));
}

TEST_F(SynergeticsSetupTest, AFailedPowerOnShowsTheNoticeAndEscGivesUp) {
  r.peer->access_word = "OTHER";
  r.rig.keyboard.idle_ok = true;
  r.rig.keyboard.press(keys::kEsc, false, r.now_us() + 60000000);
  int16_t status = 7;
  status = value_of(goes_initialise(r.link()));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(r.peer->resets, 2);
  const Lines t = r.peer->texts();
  EXPECT_EQ(std::count(t.begin(), t.end(), "IB 1234ABCD"), 0) << "no set-up after a failed power-on";
  EXPECT_EQ(r.rig.keyboard.left(), 0u) << "the notice waited for the key";
  EXPECT_FALSE(r.morb().com.com_is_open(0));
}

}  // namespace
}  // namespace morb::test
