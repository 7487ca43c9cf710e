#include "goes/synergetics_status.hpp"

#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "goes/goes_query_status.hpp"
#include "goes/gps_clock_link.hpp"
#include "goes/synergetics_test_rig.hpp"
#include "goes/transmitter.hpp"

namespace morb::test {
namespace {

// 2026-12-31 00:00:00 UTC and 2000-03-15 00:00:00 UTC.
constexpr int64_t k20261231 = 1798675200LL;
constexpr int64_t k20000315 = 953078400LL;

// Stands in for a GPS reading that leaves the PC clock as it is: took is fixed by the test, so the
// difference measured against the transmitter can be checked unchanged.
struct FakeGps : GpsClockLink {
  void set_clock_quietly() override { ++readings; }
  bool took_time() const override { return took; }
  int readings = 0;
  bool took = false;
};

struct SynergeticsStatusTest : ::testing::Test {
  // Starts from 7, which no test expects back, and requires port 0 to be closed on return whether
  // the read succeeded or failed.
  int16_t run() {
    int16_t status = 7;
    status = value_of(synergetics_read_status(r.link(), room, difference));
    EXPECT_FALSE(r.morb().com.com_is_open(0));
    return status;
  }
  // day is a UTC midnight in seconds. The count is cleared last, so that set_count holds just the
  // settings made by the read under test.
  void set_pc(int64_t day, int h, int mi, int s) {
    r.rig.clock.set_utc((day + h * 3600 + mi * 60 + s) * 1000000);
    r.rig.clock.set_count = 0;
  }
  int64_t pc_s() { return r.rig.clock.utc_us() / 1000000; }

  SynergeticsRig r;
  BufferRoom room;
  // 99 is no expected result, so a difference that was never written shows up.
  int16_t difference = 99;
};

TEST(SynergeticsStatusLines, FieldsAtTheirPositions) {
  GoesConfig g;
  BufferRoom room;
  const char* lines[] = {"anything at all", "1234ABCD 097 0", "030000 151500", "5678EF01 101 1",
                         "060000 180000",   "261231 120005",  " 480 400125 2545 307"};
  for (int n = 1; n <= 7; ++n) ASSERT_TRUE(read_synergetics_status_line(n, lines[n - 1], g, room)) << n;
  GoesConfig want;
  want.slots = {MessageSlot{"1234ABCD", 97, 0, 30000, 151500, 1}, MessageSlot{"5678EF01", 101, 1, 60000, 180000, 1}};
  want.transmitter_date = 261231;
  want.transmitter_time = 120005;
  want.battery = 125;
  want.temperature = 25;
  want.forward_power = 45;
  want.reflected_power = 3;
  want.last_error_code = 7;
  EXPECT_EQ(g, want);
  EXPECT_EQ(room.bathy, 480);
  EXPECT_EQ(room.met, 400);
}

// An X-marked channel, date or clock is stored as -1, but an X-marked interval or time keeps its
// old value and sets enabled to 0. Hour 24 wraps to 0: 241500 is stored as 1500 and 240005 as 5.
// The preset values differ from one another, so a field that is written by mistake or left alone
// can be told apart.
TEST(SynergeticsStatusLines, XMarksAndTimesPastMidnight) {
  struct Case {
    int line;
    const char* text;
    int16_t channel, enabled;
    int32_t interval, time, date, clock;
  } cases[] = {
      // Before each case: channel 5, enabled 9, interval 11, time 22, date 33, clock 44.
      {2, "XXXXXXXX XXX 0", -1, 9, 11, 22, 33, 44},
      {2, "12345678   7 0", 7, 9, 11, 22, 33, 44},
      {3, "XXXXXX XXXXXX", 5, 0, 11, 22, 33, 44},
      {3, "030000 XXXXXX", 5, 0, 30000, 22, 33, 44},
      {3, "XXXXXX 151500", 5, 0, 11, 151500, 33, 44},
      {3, "030000 241500", 5, 1, 30000, 1500, 33, 44},
      {3, "    30    900", 5, 1, 30, 900, 33, 44},
      {6, "XXXXXX 120005", 5, 9, 11, 22, -1, 120005},
      {6, "261231 XXXXXX", 5, 9, 11, 22, 261231, -1},
      {6, "261231 240005", 5, 9, 11, 22, 261231, 5},
  };
  for (const auto& c : cases) {
    GoesConfig g;
    g.bathy().channel = 5;
    g.bathy().enabled = 9;
    g.bathy().interval = 11;
    g.bathy().time = 22;
    g.transmitter_date = 33;
    g.transmitter_time = 44;
    BufferRoom room;
    ASSERT_TRUE(read_synergetics_status_line(c.line, c.text, g, room)) << c.text;
    EXPECT_EQ(g.bathy().channel, c.channel) << c.text;
    EXPECT_EQ(g.bathy().enabled, c.enabled) << c.text;
    EXPECT_EQ(g.bathy().interval, c.interval) << c.text;
    EXPECT_EQ(g.bathy().time, c.time) << c.text;
    EXPECT_EQ(g.transmitter_date, c.date) << c.text;
    EXPECT_EQ(g.transmitter_time, c.clock) << c.text;
  }
}

// One character that is neither a digit nor a leading blank makes the line fail. Just the result
// is checked here, not what the fields before the bad one have become.
TEST(SynergeticsStatusLines, LettersInANumberFieldDoNotFit) {
  struct Case {
    int line;
    const char* text;
  } cases[] = {
      {2, "1234ABCD 0A7 0"}, {2, "1234ABCD 097 P"}, {3, "03h000 151500"}, {3, "030000 15:500"},
      {5, "x30000 151500"},  {6, "26/231 120005"},  {6, "261231 12.005"}, {7, "A480 400125 2545 300"},
      {7, " 480 400125 2545 3xx"},
  };
  for (const auto& c : cases) {
    GoesConfig g;
    BufferRoom room;
    EXPECT_FALSE(read_synergetics_status_line(c.line, c.text, g, room)) << c.text;
  }
}

TEST_F(SynergeticsStatusTest, ReadsTheSevenLinesAwayFromTheTurnOfTheMinute) {
  // Starting at second 53 makes the wait cross the minute: 12:00:53 plus about 5 s is 12:00:58,
  // too late in the minute for "l", which goes out at 12:01:03.
  set_pc(k20261231, 12, 0, 53);
  // The transmitter shows 12:01:04 when the PC shows 12:01:03. The difference is PC minus
  // transmitter, hence -1.
  r.peer->status_lines[5] = "261231 120104";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(r.peer->texts(), (std::vector<std::string>{"", "l"}));
  // The mode query and its drain end at 12:00:58; "l" waits for second 3.
  EXPECT_EQ((r.peer->lines[1].at_us + r.rig.clock.utc_us() - r.now_us()) / 1000000, k20261231 + 12 * 3600 + 63);
  EXPECT_EQ(r.morb().goes.bathy().id, "1234ABCD");
  EXPECT_EQ(r.morb().goes.met().time, 180000);
  EXPECT_EQ(r.morb().goes.transmitter_time, 120104);
  EXPECT_EQ(room.bathy, 480);
  EXPECT_EQ(room.met, 400);
  EXPECT_EQ(difference, -1);  // within 2 s: left as measured, the clock untouched
  EXPECT_EQ(r.rig.clock.set_count, 0);
  EXPECT_NE(r.trace().find(" send string |l|"), std::string::npos);
}

// The PC shows 10:00:06 in every case. Against 10:00:04 the difference is 2 and stays; against
// 10:00:03 it is 3, so the PC clock is set and the difference becomes 0. When the GPS has taken
// the time, 10:00:06 minus 09:30:00 is reported as 1806 s and the clock is not touched.
TEST_F(SynergeticsStatusTest, ClockDifferencesSetThePcClockWhenAllowed) {
  struct Case {
    const char* legend;
    const char* clock_line;
    bool gps_took_time;
    int16_t difference;
    int64_t pc_after;  // 0: not set
  } cases[] = {
      {"2 s: left", "261231 100004", false, 2, 0},
      {"3 s: set, date and time", "261231 100003", false, 0, k20261231 + 10 * 3600 + 3},
      {"ahead, another date", "261130 100107", false, 0, k20261231 - 31 * 86400 + 10 * 3600 + 67},
      {"no date: today's date", "XXXXXX 093000", false, 0, k20261231 + 9 * 3600 + 1800},
      {"GPS took the time", "261231 093000", true, 1806, 0},
      {"no transmitter time", "261231 XXXXXX", false, 0, 0},
  };
  for (const auto& c : cases) {
    // A new rig for each case, because a PC clock set in one case would shift the differences of
    // the next.
    SynergeticsRig rig;
    FakeGps gps;
    gps.took = c.gps_took_time;
    rig.morb().gps_clock = &gps;
    rig.morb().system.word(10) = 1;  // a GPS receiver is fitted
    // The mode query and drain take 5.02 s: the PC clock shows 10:00:06 at "l".
    rig.rig.clock.set_utc((k20261231 + 10 * 3600 + 1) * 1000000 - 20000);
    // The start is 10:00:00.98, and 5.02 s later it is exactly 10:00:06. Clearing the count here
    // lets the cases without a setting require zero.
    rig.rig.clock.set_count = 0;
    rig.peer->status_lines[5] = c.clock_line;
    int16_t status = 7;
    int16_t diff = 99;
    status = value_of(synergetics_read_status(rig.link(), room, diff));
    EXPECT_EQ(status, 0) << c.legend;
    EXPECT_EQ(diff, c.difference) << c.legend;
    if (c.pc_after == 0) {
      EXPECT_EQ(rig.rig.clock.set_count, 0) << c.legend;
    } else {
      // At least one, not exactly one, because time and date are set separately.
      ASSERT_GE(rig.rig.clock.set_count, 1) << c.legend;  // time, then date
      EXPECT_EQ(rig.rig.clock.utc_us() / 1000000, c.pc_after) << c.legend;
      EXPECT_NE(rig.screen().find(" Setting PC clock from SYNERGETICS clock."), std::string::npos)
          << c.legend;
    }
  }
}

// The stored year counts from 1900, so 15 March 2000 is 1000315. With the PC in 2000, a date three
// or five years behind is stored as received, and so is 000315, as 315. The last case is also four
// years behind, yet stays 221231: the PC year is not taken for every such date.
TEST_F(SynergeticsStatusTest, ADateExactlyFourYearsBehindTakesThePcYear) {
  struct Case {
    int64_t pc_day;
    const char* date;
    int32_t stored;
  } cases[] = {
      {k20000315, "960315", 1000315},  // set up in 2000, which is sent as 96
      {k20000315, "970315", 970315},
      {k20000315, "950315", 950315},
      {k20000315, "000315", 315},
      {k20261231, "221231", 221231},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    rig.rig.clock.set_utc((c.pc_day + 10 * 3600) * 1000000);
    // Without a transmitter time the PC clock is not set, so the case tests the date alone.
    rig.peer->status_lines[5] = std::string(c.date) + " XXXXXX";
    int16_t status = 7;
    int16_t diff = 99;
    status = value_of(synergetics_read_status(rig.link(), room, diff));
    EXPECT_EQ(status, 0) << c.date;
    EXPECT_EQ(rig.morb().goes.transmitter_date, c.stored) << c.date;
  }
}

// The hour between 10:00 and 11:00 is enough to set the PC clock. The date used must be the
// corrected one, or the PC would land in 1996.
TEST_F(SynergeticsStatusTest, TheCorrectedDateSetsTheClockInTheRightYear) {
  set_pc(k20000315, 10, 0, 0);
  r.peer->status_lines[5] = "960315 110000";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(r.morb().goes.transmitter_date, 1000315);
  EXPECT_EQ(pc_s(), k20000315 + 11 * 3600);
}

// In mode P the read ends with -1 after the mode query, and "l" is never sent.
TEST_F(SynergeticsStatusTest, OnlyRunAndSetupModeAreAsked) {
  r.peer->mode = 'P';
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(r.peer->texts(), std::vector<std::string>{""});
}

TEST_F(SynergeticsStatusTest, AMissingOrUnfitLineFailsAndKeepsWhatCameBefore) {
  struct Case {
    const char* legend;
    int bad_line;     // 1-based; 0: the answer ends after line 5
    std::string text;
  } cases[] = {
      {"answer ends after line 5", 0, ""},
      {"letters in line 7", 7, " 480 400125 2545 3xx"},
      {"letters in line 4", 4, "5678EF01 1O1 1"},
  };
  for (const auto& c : cases) {
    SynergeticsRig rig;
    auto& lines = rig.peer->status_lines;
    if (c.bad_line == 0) {
      rig.peer->answers["l"] = {lines[0], lines[1], lines[2], lines[3], lines[4]};
    } else {
      lines[size_t(c.bad_line - 1)] = c.text;
    }
    int16_t status = 7;
    int16_t diff = 99;
    status = value_of(synergetics_read_status(rig.link(), room, diff));
    EXPECT_EQ(status, -1) << c.legend;
    EXPECT_EQ(rig.morb().goes.bathy().id, "1234ABCD") << c.legend;
    EXPECT_FALSE(rig.morb().com.com_is_open(0));
  }
}

// With these physical sizes the reported bathy space of 480 becomes 460, while the MET space of
// 400 is kept. The listing must be open on the screen for the message checked at the end to appear
// there.
TEST_F(SynergeticsStatusTest, QueryStatusAppliesTheBufferArithmetic) {
  GoesConfig& g = r.morb().goes;
  g.bathy_physical_buffer_size = 520;
  g.met_physical_buffer_size = 426;
  r.morb().console.listing.open(ChannelDevice::Screen);
  int16_t status = 7;
  int16_t diff = 99;
  status = value_of(goes_query_status(r.link(), diff));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(g.bathy_buffer_space, 480 - 20);
  EXPECT_EQ(g.met_buffer_space, 400);
  EXPECT_EQ(g.transmitter_state, kTransmitterEnabled);
  EXPECT_NE(r.screen().find(" SYNERGETICS transmitter software selected."), std::string::npos);
}

}  // namespace
}  // namespace morb::test
