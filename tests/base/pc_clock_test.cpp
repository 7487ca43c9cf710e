// The PC clock kept by a time daemon: every setting, whoever asks for it, leaves
// the clock alone and shows how far it is from the time that was to be set.
#include "base/pc_clock.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/clock_entry.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

TEST(KeptClockText, SaysWhichWayAndWarnsBeyondTwoSeconds) {
  const struct {
    int64_t source_minus_clock_us;
    const char* text;
  } cases[] = {
      {0, " PC clock kept by its daemon, not set: it agrees with the time read"},
      {-49'999, " PC clock kept by its daemon, not set: it agrees with the time read"},
      {400'000, " PC clock kept by its daemon, not set: 0.4 s behind the time read"},
      {-1'500'000, " PC clock kept by its daemon, not set: 1.5 s ahead of the time read"},
      {2'000'000, " PC clock kept by its daemon, not set: 2.0 s behind the time read"},
      {2'000'001, " WARNING: PC clock 2.0 s behind the time read, not set (time daemon)"},
      {-86'400'000'000, " WARNING: PC clock 86400.0 s ahead of the time read, not set (time daemon)"},
  };
  for (const auto& c : cases) {
    const std::string text = kept_clock_text(c.source_minus_clock_us);
    EXPECT_EQ(text, c.text) << c.source_minus_clock_us;
    EXPECT_LT(text.size(), 80u);
  }
}

struct KeptRig : test::Rig {
  static Settings kept() {
    Settings s;
    s.clock_mode = Settings::ClockMode::External;
    return s;
  }
  KeptRig() : Rig(kept()) {}  // 2026-12-31 12:00:00
  PcClock& pc() { return morb.console.pc_clock; }
};

TEST(KeptPcClock, EverySettingLeavesTheClockAndShowsTheDifference) {
  KeptRig rig;
  rig.morb.console.trace.open(ChannelDevice::Printer);
  const int64_t start = rig.clock.utc_us();
  EXPECT_TRUE(rig.pc().kept_externally());
  EXPECT_TRUE(rig.pc().set_time(12, 0, 1));  // the date kept: 1 s ahead of the clock
  EXPECT_TRUE(rig.pc().set_date(2026, 12, 30));  // the time of day kept: a day back
  EXPECT_TRUE(rig.pc().set_date_time(2026, 12, 31, 11, 59, 58));  // one comparison of the whole
  EXPECT_EQ(rig.clock.set_count, 0);
  EXPECT_EQ(rig.clock.utc_us(), start);
  const std::string screen = rig.screen.dump();
  EXPECT_NE(screen.find(" PC clock kept by its daemon, not set: 1.0 s behind the time read"), std::string::npos)
      << screen;
  const std::string day = " WARNING: PC clock 86400.0 s ahead of the time read, not set (time daemon)";
  const std::string two = " PC clock kept by its daemon, not set: 2.0 s ahead of the time read";
  EXPECT_NE(screen.find(day), std::string::npos) << screen;
  EXPECT_NE(screen.find(two), std::string::npos) << screen;
  // Only the warning goes to the trace.
  EXPECT_EQ(rig.printer.output.find("behind"), std::string::npos) << rig.printer.output;
  EXPECT_NE(rig.printer.output.find(day), std::string::npos) << rig.printer.output;
  // A value the PC clock can not hold is still refused, and nothing is shown.
  EXPECT_FALSE(rig.pc().set_time(24, 0, 0));
  EXPECT_FALSE(rig.pc().set_date(1979, 12, 31));
  EXPECT_FALSE(rig.pc().set_date_time(2026, 2, 29, 0, 0, 0));
  EXPECT_EQ(rig.screen.dump(), screen);
}

TEST(KeptPcClock, ATraceOnTheScreenShowsTheWarningOnce) {
  KeptRig rig;
  rig.morb.console.trace.open(ChannelDevice::Screen);
  EXPECT_TRUE(rig.pc().set_time(13, 0, 0));
  const std::string screen = rig.screen.dump();
  const size_t first = screen.find(" WARNING: PC clock 3600.0 s behind");
  ASSERT_NE(first, std::string::npos) << screen;
  EXPECT_EQ(screen.find("WARNING", first + 2), std::string::npos) << screen;
}

// The operator's entry is compared as any other source is, and the session waits
// a message's time after the time entry so that the difference can be read.
TEST(KeptPcClock, TheOperatorsEntryIsComparedAndShown) {
  KeptRig rig;
  rig.morb.system.word(6) = 700;  // message_delay_ms
  rig.keyboard.type("12-30-26\r" "12:00:05\r");
  int16_t status = 9;
  status = value_of(enter_pc_date(rig.morb.console));
  EXPECT_EQ(status, 0);
  const int64_t before_time_entry = rig.clock.monotonic_us();
  status = value_of(enter_pc_time(rig.morb.console));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.clock.set_count, 0);
  const std::string screen = rig.screen.dump();
  EXPECT_NE(screen.find(" WARNING: PC clock 86400.0 s ahead of the time read"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" WARNING: PC clock 5.0 s behind the time read"), std::string::npos) << screen;
  EXPECT_GE(rig.clock.monotonic_us() - before_time_entry, 700000);
}

TEST(SetPcClock, BothAtOnceSetTheTimeThenTheDate) {
  test::Rig rig;  // 2026-12-31 12:00:00
  EXPECT_TRUE(rig.morb.console.pc_clock.set_date_time(2025, 6, 1, 8, 30, 15));
  EXPECT_EQ(rig.clock.utc_us() / 1000000, 1748766615);  // 2025-06-01 08:30:15
  EXPECT_EQ(rig.clock.set_count, 2);
  EXPECT_FALSE(rig.morb.console.pc_clock.set_date_time(2025, 6, 1, 24, 0, 0));
  EXPECT_EQ(rig.clock.set_count, 2);
}

}  // namespace
}  // namespace morb
