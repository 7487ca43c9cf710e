#include "goes/sutron_status.hpp"

#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "goes/transmitter_clock.hpp"
#include "base/pc_clock_set.hpp"
#include "goes/goes_query_status.hpp"
#include "goes/goes_test_rig.hpp"
#include "goes/gps_clock_link.hpp"
#include "base/clock_convert.hpp"

namespace morb::test {
namespace {

// "?" reply: battery 125, forward 45, reflected 3, room 480 and 400, enabled.
const std::string kStatusReply = "125  0 45  312.548040000 00 001";
const std::string kMetReply = "20123ABCD01 02 0303 0012310";
const std::string kBathyReply = "1XXXXXXXX15 15 0003 0009701";

TEST(SutronReplies, StatusReplyFields) {
  ASSERT_EQ(kStatusReply.size(), 31u);
  GoesConfig g;
  BufferRoom room;
  ASSERT_TRUE(read_sutron_status_reply(kStatusReply, g, room));
  EXPECT_EQ(g.battery, 125);
  EXPECT_EQ(g.forward_power, 45);
  EXPECT_EQ(g.reflected_power, 3);
  EXPECT_EQ(room.bathy, 480);
  EXPECT_EQ(room.met, 400);
  EXPECT_EQ(g.transmitter_state, 1);
  // Blanks read as nothing; the state is read from position 31.
  std::string blanks = kStatusReply;
  blanks.replace(3, 3, "   ");
  blanks[30] = '0';
  ASSERT_TRUE(read_sutron_status_reply(blanks, g, room));
  EXPECT_EQ(g.transmitter_state, 0);
}

TEST(SutronReplies, StatusReplyThatDoesNotFitFails) {
  // A letter in each field in turn; the fields before it keep their new values.
  for (int pos : {1, 5, 8, 11, 14, 18, 21, 23, 27, 30, 31}) {
    std::string reply = kStatusReply;
    reply[size_t(pos - 1)] = 'A';
    GoesConfig g;
    BufferRoom room;
    EXPECT_FALSE(read_sutron_status_reply(reply, g, room)) << pos;
    if (pos > 3) {
      EXPECT_EQ(g.battery, 125) << pos;
    }
  }
  GoesConfig g;
  BufferRoom room;
  EXPECT_FALSE(read_sutron_status_reply(kStatusReply.substr(0, 30), g, room));  // short answer
  EXPECT_FALSE(read_sutron_slot_reply(kMetReply.substr(0, 26), 2, g));
  EXPECT_EQ(g.battery, 0) << "a short answer stores nothing";
}

TEST(SutronReplies, SlotReplyFields) {
  GoesConfig g;
  ASSERT_TRUE(read_sutron_slot_reply(kMetReply, 2, g));
  EXPECT_EQ(g.met().id, "0123ABCD");
  EXPECT_EQ(g.met().time, 10203);
  EXPECT_EQ(g.met().interval, 30000);
  EXPECT_EQ(g.met().channel, 123);
  EXPECT_EQ(g.met().preamble, 1);
  EXPECT_EQ(g.met().enabled, 0);
  ASSERT_TRUE(read_sutron_slot_reply(kBathyReply, 1, g));
  EXPECT_EQ(g.bathy().id, "XXXXXXXX");
  EXPECT_EQ(g.bathy().time, 151500);
  EXPECT_EQ(g.bathy().channel, 97);
  EXPECT_EQ(g.bathy().enabled, 1);
  EXPECT_EQ(g.met().id, "0123ABCD") << "the other slot is untouched";
}

TEST(SutronReplies, SlotReplyWithUnreadableTimeOrLetters) {
  GoesConfig g;
  std::string reply = kMetReply;
  reply.replace(9, 8, "XX XX XX");
  ASSERT_TRUE(read_sutron_slot_reply(reply, 2, g));
  EXPECT_EQ(g.met().time, -1);
  reply = kMetReply;
  reply.replace(22, 3, "1B3");
  EXPECT_FALSE(read_sutron_slot_reply(reply, 2, g));
  EXPECT_EQ(g.met().interval, 30000) << "read before the bad field";
}

TEST(SutronReplies, TimeOfDay) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {{"14:05:07", 140507}, {"14 05 07", 140507}, {"25:10:05", 11005},
               {"ab:cd:ef", -1},     {"95/07/14", -1},     {"\r\nCmd: \x11", -1},
               {"-12345", -1},       {"14:60:00", -1},     {"14:05:-1", -1},
               {" 9: 5: 7", 90507},  {"00:00:00", 0}};
  for (const auto& c : cases) {
    int16_t h = 99, mi = 99, s = 99;
    EXPECT_EQ(read_time_of_day(c.text, h, mi, s), c.value) << c.text;
    if (c.value >= 0) {
      EXPECT_EQ(h * 10000 + mi * 100 + s, c.value);
    } else {
      EXPECT_EQ(h, 99) << "unchanged";
    }
  }
}

TEST(TransmitterClock, DifferenceInSecondsTheShortWayRound) {
  struct Case {
    int h, m, s;
    int32_t tx;
    int16_t difference;
  } cases[] = {
      {14, 5, 10, 140507, 3},  {14, 5, 9, 140507, 2},   {14, 0, 0, 135959, 1},
      {0, 0, 1, 235959, 2},    {23, 59, 59, 1, -2},     {13, 0, 0, 140000, -3600},
      {12, 0, 0, 0, 32767},    {11, 0, 1, 230000, -32767},
  };
  for (const auto& c : cases) {
    BrokenDownTime pc;
    pc.hour = int16_t(c.h);
    pc.minute = int16_t(c.m);
    pc.second = int16_t(c.s);
    EXPECT_EQ(transmitter_clock_difference(pc, c.tx), c.difference) << c.h << ":" << c.m << ":" << c.s;
  }
}

struct ClockSettingTest : ::testing::Test {
  // PC clock at h:m:s on 2026-12-31; the clock-work value a time of day.
  bool set_at(int h, int mi, int s, int wh, int wm, int ws) {
    r.set_time_of_day(h, mi, s);
    Morb& m = r.morb();
    pc_clock_now(m.pf.clock, m.clock_record.pc_seconds, m.clock_record.pc_time);
    m.clock_record.work_time = BrokenDownTime{};
    m.clock_record.work_time.hour = int16_t(wh);
    m.clock_record.work_time.minute = int16_t(wm);
    m.clock_record.work_time.second = int16_t(ws);
    return set_pc_clock_from_record(m.console.pc_clock, m.clock_record);
  }
  int64_t pc_s() { return r.rig.clock.utc_us() / 1000000; }
  GoesRig r;
};

constexpr int64_t kDay = 1798675200;  // 2026-12-31 00:00:00 UTC

TEST_F(ClockSettingTest, NeverWithinTwoMinutesOfMidnight) {
  struct Case {
    int h, m, s;
    bool set;
  } cases[] = {{23, 57, 59, true}, {23, 58, 0, false}, {23, 59, 59, false},
               {0, 0, 0, false},   {0, 2, 59, false},  {0, 3, 0, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(set_at(c.h, c.m, c.s, 12, 0, 0), c.set) << c.h << ":" << c.m;
    EXPECT_EQ(r.rig.clock.set_count > 0, c.set);
    if (c.set) {
      EXPECT_EQ(pc_s(), kDay + 12 * 3600);
    }
  }
}

TEST_F(ClockSettingTest, TimeOfDayOnTodaysDateOrTheWholeDateWhenGiven) {
  EXPECT_TRUE(set_at(14, 5, 10, 14, 5, 7));
  EXPECT_EQ(pc_s(), kDay + 14 * 3600 + 5 * 60 + 7);
  EXPECT_EQ(r.morb().clock_record.work_seconds, pc_s());
  EXPECT_EQ(r.morb().clock_record.pc_seconds, pc_s()) << "read again after the setting";

  Morb& m = r.morb();
  m.clock_record.work_time = BrokenDownTime{7, 6, 5, 4, 2, 125};  // 2025-03-04 05:06:07
  EXPECT_TRUE(set_pc_clock_from_record(m.console.pc_clock, m.clock_record));
  EXPECT_EQ(pc_s(), 1741064767);
}

TEST_F(ClockSettingTest, RefusedSettingIsReportedOnceAndNotTakenForASetting) {
  r.rig.clock.refuse_set = true;
  EXPECT_FALSE(set_at(14, 5, 10, 14, 5, 7));
  EXPECT_FALSE(set_at(14, 5, 10, 14, 5, 7));
  const std::string screen = r.screen();
  EXPECT_NE(screen.find(" refused by test"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("refused by test"), screen.rfind("refused by test"));
}

class FakeGps : public GpsClockLink {
 public:
  void set_clock_quietly() override { ++calls; }
  bool took_time() const override { return took; }
  int calls = 0;
  bool took = false;
};

// A Sutron that answers the four status commands; PC clock at 14:05:09.
struct StatusBench {
  explicit StatusBench(Settings settings = {}) : r(std::move(settings)) {
    r.peer->answers = {{"G", "14:05:07"}, {"S2", kMetReply}, {"S1", kBathyReply}, {"?", kStatusReply}};
    GoesConfig& g = r.morb().goes;
    g.bathy_physical_buffer_size = 500;
    g.met_physical_buffer_size = 426;
    r.morb().console.listing.open(ChannelDevice::Screen);
    r.set_time_of_day(14, 5, 9);  // 14:05:10 once the clock has been asked
    start_us = r.rig.clock.monotonic_us();
  }
  int16_t read() {
    int16_t status = -5;
    difference = -5;
    status = value_of(goes_query_status(r.link(), difference));
    EXPECT_FALSE(r.morb().com.com_is_open(0));
    return status;
  }
  bool shown(const std::string& text) { return r.screen().find(text) != std::string::npos; }

  GoesRig r;
  int16_t difference = 0;
  int64_t start_us = 0;
};

struct StatusReadTest : ::testing::Test, StatusBench {};

TEST_F(StatusReadTest, ReadsEveryFieldAndDerivesTheBufferSpaces) {
  EXPECT_EQ(read(), 0);
  const std::vector<std::string> asked = {"G", "S2", "S1", "?"};
  EXPECT_EQ(r.peer->commands, asked);
  const GoesConfig& g = r.morb().goes;
  EXPECT_EQ(g.transmitter_time, 140507);
  EXPECT_EQ(g.transmitter_date, 261231);
  EXPECT_EQ(g.met().id, "0123ABCD");
  EXPECT_EQ(g.bathy().time, 151500);
  EXPECT_EQ(g.battery, 125);
  EXPECT_EQ(g.forward_power, 45);
  EXPECT_EQ(g.reflected_power, 3);
  EXPECT_EQ(g.temperature, 0);
  EXPECT_EQ(g.transmitter_state, 1);
  EXPECT_EQ(g.bathy_buffer_space, 480);
  EXPECT_EQ(g.met_buffer_space, 400);
  EXPECT_EQ(g.bathy_physical_buffer_size, 500);
  EXPECT_TRUE(shown(" SUTRON transmitter software selected.  Getting complete status.")) << r.screen();
}

TEST_F(StatusReadTest, AdoptingTheBufferSizesCountsTheBuffersAsEmpty) {
  r.morb().goes.adopt_buffer_sizes = 1;
  EXPECT_EQ(read(), 0);
  const GoesConfig& g = r.morb().goes;
  EXPECT_EQ(g.bathy_physical_buffer_size, 480);
  EXPECT_EQ(g.met_physical_buffer_size, 400);
  EXPECT_EQ(g.bathy_buffer_space, 500);
  EXPECT_EQ(g.met_buffer_space, 426);
}

TEST_F(StatusReadTest, ClockThreeSecondsOffSetsThePcClock) {
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(difference, 0);
  EXPECT_GT(r.rig.clock.set_count, 0);
  EXPECT_TRUE(shown(" Setting PC clock from SUTRON clock."));
}

TEST(StatusReadKeptClock, ClockThreeSecondsOffIsShownAndWarnedNeverSet) {
  Settings kept;
  kept.clock_mode = Settings::ClockMode::External;
  StatusBench b(kept);
  EXPECT_EQ(b.read(), 0);
  EXPECT_EQ(b.difference, 0);
  EXPECT_EQ(b.r.rig.clock.set_count, 0);
  EXPECT_FALSE(b.shown("Setting PC clock"));
  const std::string warning = " WARNING: PC clock 3.0 s ahead of the time read, not set (time daemon)";
  EXPECT_TRUE(b.shown(warning)) << b.r.screen();
  EXPECT_NE(b.r.trace().find(warning), std::string::npos) << b.r.trace();
}

TEST_F(StatusReadTest, ClockTwoSecondsOffIsLeftAlone) {
  r.set_time_of_day(14, 5, 8);
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(r.rig.clock.set_count, 0);
  EXPECT_FALSE(shown("Setting PC clock"));
}

TEST_F(StatusReadTest, NearMidnightTheClockIsNotSetButTheDifferenceIsStillZero) {
  r.peer->answers["G"] = "23:58:50";
  r.set_time_of_day(23, 58, 59);  // 23:59:00 when compared
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(r.rig.clock.set_count, 0);
}

TEST_F(StatusReadTest, AfterTheGpsTookTheTimeTheTransmitterClockIsOnlyCompared) {
  FakeGps gps;
  gps.took = true;
  r.morb().gps_clock = &gps;
  r.morb().system.word(10) = 1;  // gps_enabled
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(gps.calls, 1);
  EXPECT_EQ(difference, 3);
  EXPECT_EQ(r.rig.clock.set_count, 0);

  gps.took = false;  // a failed GPS reading: the transmitter clock sets the PC clock
  r.set_time_of_day(14, 5, 9);
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(gps.calls, 2);
  EXPECT_EQ(difference, 0);
  EXPECT_GT(r.rig.clock.set_count, 0);
}

TEST_F(StatusReadTest, UnreadableClockIsStoredAsMinusOneAndNeverSetsThePcClock) {
  r.peer->answers["G"] = "ab:cd:ef";
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(r.morb().goes.transmitter_time, -1);
  EXPECT_EQ(r.rig.clock.set_count, 0);
}

TEST_F(StatusReadTest, WaitsForPcSecondsBetween3And57) {
  r.set_time_of_day(14, 5, 58, 500000);
  EXPECT_EQ(read(), 0);
  ASSERT_FALSE(r.peer->port->written.empty());
  EXPECT_EQ(r.peer->port->written[0].at_us - start_us, 4500000 + 500000);  // at 14:06:03.5
}

TEST_F(StatusReadTest, AReplyThatDoesNotFitFailsTheRead) {
  struct Case {
    std::string command, answer;
    size_t asked;
  } cases[] = {{"S2", "2ABC", 2}, {"S1", "1XXXXXXXX15 15 0003 00A9701", 3}, {"?", "12", 4}};
  for (const auto& c : cases) {
    StatusBench t;
    t.r.peer->answers[c.command] = c.answer;
    t.r.morb().goes.bathy_buffer_space = 77;
    EXPECT_EQ(t.read(), -1) << c.command;
    EXPECT_EQ(t.r.peer->commands.size(), c.asked) << c.command;
    EXPECT_EQ(t.r.morb().goes.transmitter_time, 140507) << "fields read so far are kept";
    EXPECT_EQ(t.r.morb().goes.bathy_buffer_space, 77) << "no buffer arithmetic after a failure";
  }
}

TEST_F(StatusReadTest, SilentTransmitterFailsTheRead) {
  r.peer->silent = true;
  EXPECT_EQ(read(), -1);
  EXPECT_TRUE(r.peer->commands.empty());
}

TEST_F(StatusReadTest, UnsupportedModelFailsAtOnceAfterTheBannerLines) {
  r.morb().goes.model = 0;
  EXPECT_EQ(read(), -1);
  EXPECT_EQ(r.peer->port->opens, 0);
  EXPECT_EQ(r.rig.clock.slept_us, 0);
  EXPECT_TRUE(shown(" SUTRON transmitter software selected.  Getting complete status."));
}

}  // namespace
}  // namespace morb::test
