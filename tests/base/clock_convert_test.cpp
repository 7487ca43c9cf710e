#include "base/clock_convert.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/fakes.hpp"

namespace morb {
namespace {

// Fields in record order: second, minute, hour, day, month, year, week day, year day.
BrokenDownTime bdt(int s, int mi, int h, int d, int mo, int y, int wd = 0, int yd = 0) {
  return {int16_t(s), int16_t(mi), int16_t(h), int16_t(d), int16_t(mo), int16_t(y),
          int16_t(wd), int16_t(yd), 0};
}

struct SecondsCase {
  int32_t seconds;
  BrokenDownTime time;
};

TEST(SecondsToUtc, KnownDates) {
  const SecondsCase cases[] = {
      {0, bdt(0, 0, 0, 1, 0, 70, 4, 0)},                     // Thursday 1 January 1970
      {-1, bdt(59, 59, 23, 31, 11, 69, 3, 364)},             // the second before
      {315532800, bdt(0, 0, 0, 1, 0, 80, 2, 0)},             // 1980, the oldest date in use
      {946684799, bdt(59, 59, 23, 31, 11, 99, 5, 364)},
      {951782400, bdt(0, 0, 0, 29, 1, 100, 2, 59)},          // leap day 2000
      {1025813730, bdt(30, 15, 20, 4, 6, 102, 4, 184)},
      {1798718400, bdt(0, 0, 12, 31, 11, 126, 4, 364)},
      {2147483647, bdt(7, 14, 3, 19, 0, 138, 2, 18)},        // the last 32-bit second
      {-2147483647 - 1, bdt(52, 45, 20, 13, 11, 1, 5, 346)},  // the first
  };
  for (const auto& c : cases) {
    BrokenDownTime t = bdt(9, 9, 9, 9, 9, 9, 9, 9);
    t.daylight = 1;
    seconds_to_utc(c.seconds, t);
    EXPECT_EQ(t, c.time) << c.seconds;
    BrokenDownTime back = t;
    EXPECT_EQ(utc_to_seconds(back, 0), c.seconds);
    EXPECT_EQ(back, c.time);
  }
}

// The C library's own UTC conversion as an independent oracle, every 7 hours and
// 13 seconds over the whole 32-bit range.
TEST(SecondsToUtc, AgreesWithGmtimeOverTheRange) {
  for (int64_t s = INT32_MIN; s <= INT32_MAX; s += 7 * 3600 + 13) {
    const time_t tt = time_t(s);
    tm ref{};
    ASSERT_NE(gmtime_r(&tt, &ref), nullptr);
    BrokenDownTime t;
    seconds_to_utc(int32_t(s), t);
    ASSERT_EQ(t, bdt(ref.tm_sec, ref.tm_min, ref.tm_hour, ref.tm_mday, ref.tm_mon, ref.tm_year,
                     ref.tm_wday, ref.tm_yday))
        << s;
    ASSERT_EQ(utc_to_seconds(t, 1), s);
  }
}

TEST(DaysFromCivil, AroundTheEpochAndLeapDays) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
  EXPECT_EQ(days_from_civil(2000, 2, 29), 11016);
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
  EXPECT_EQ(days_from_civil(2100, 3, 1) - days_from_civil(2100, 2, 28), 1);  // 2100 is no leap year
  EXPECT_EQ(days_from_civil(2026, 12, 31), 20818);
  EXPECT_EQ(days_from_civil(2026, 1, 366), 20819);  // days beyond the month count on
}

struct NormaliseCase {
  const char* legend;
  BrokenDownTime in;
  BrokenDownTime out;
  int32_t seconds;
};

TEST(UtcToSeconds, CarriesOutOfRangeFields) {
  const NormaliseCase cases[] = {
      {"second 60: next minute", bdt(60, 59, 23, 31, 11, 99), bdt(0, 0, 0, 1, 0, 100, 6, 0), 946684800},
      {"minute 60", bdt(0, 60, 12, 4, 6, 102), bdt(0, 0, 13, 4, 6, 102, 4, 184), 1025787600},
      {"hour 25: next day", bdt(0, 0, 25, 4, 6, 102), bdt(0, 0, 1, 5, 6, 102, 5, 185), 1025830800},
      {"month 12: January", bdt(0, 0, 0, 1, 12, 101), bdt(0, 0, 0, 1, 0, 102, 2, 0), 1009843200},
      {"month 13 after month -1", bdt(0, 0, 0, 1, -1, 102), bdt(0, 0, 0, 1, 11, 101, 6, 334), 1007164800},
      {"day 32 of January", bdt(0, 0, 0, 32, 0, 102), bdt(0, 0, 0, 1, 1, 102, 5, 31), 1012521600},
      {"29 February of a common year", bdt(0, 0, 0, 29, 1, 101), bdt(0, 0, 0, 1, 2, 101, 4, 59), 983404800},
      {"day 0: last of the month before", bdt(0, 0, 0, 0, 2, 100), bdt(0, 0, 0, 29, 1, 100, 2, 59), 951782400},
      {"second -1", bdt(-1, 0, 0, 1, 0, 100), bdt(59, 59, 23, 31, 11, 99, 5, 364), 946684799},
      {"day of year and week ignored on input", bdt(30, 15, 20, 4, 6, 102, 0, 7),
       bdt(30, 15, 20, 4, 6, 102, 4, 184), 1025813730},
      {"beyond 2038 gives -1, fields normalised", bdt(8, 14, 3, 19, 0, 138),
       bdt(8, 14, 3, 19, 0, 138, 2, 18), -1},
      {"year 0 (time of day only): -1", bdt(5, 4, 3, 1, 0, 0), bdt(5, 4, 3, 1, 0, 0, 1, 0), -1},
  };
  for (const auto& c : cases) {
    for (int16_t refresh : {0, 1}) {
      BrokenDownTime t = c.in;
      t.daylight = 1;
      const int32_t s = utc_to_seconds(t, refresh);
      EXPECT_EQ(t, c.out) << c.legend << " refresh " << refresh;
      EXPECT_EQ(s, c.seconds) << c.legend;
    }
  }
}

TEST(UtcToSeconds, ExtremeFieldsStayDefined) {
  BrokenDownTime t = bdt(32767, 32767, 32767, 32767, 32767, 32767);
  EXPECT_EQ(utc_to_seconds(t, 1), -1);
  t = bdt(-32768, -32768, -32768, -32768, -32768, -32768);
  EXPECT_EQ(utc_to_seconds(t, 0), -1);
}

class PcClockNow : public ::testing::Test {
 protected:
  test::Rig rig;
};

TEST_F(PcClockNow, WholeSecondsOfThePcClockInUtcWhateverTheTimeZone) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // A half-hour offset with a daylight rule (POSIX form, no zone files needed):
  // any use of local time would show.
  setenv("TZ", "NST3:30NDT,M3.2.0,M11.1.0", 1);
  tzset();
  rig.clock.set_utc(1025813730LL * 1000000 + 999999);  // 4 July 2002, summer time there
  int32_t seconds = 0;
  BrokenDownTime t;
  pc_clock_now(rig.morb.pf.clock, seconds, t);
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(seconds, 1025813730);
  EXPECT_EQ(t, bdt(30, 15, 20, 4, 6, 102, 4, 184));
}

TEST_F(PcClockNow, BeforeTheEpochRoundsDown) {
  rig.clock.set_utc(-1);
  int32_t seconds = 0;
  BrokenDownTime t;
  pc_clock_now(rig.morb.pf.clock, seconds, t);
  EXPECT_EQ(seconds, -1);
  EXPECT_EQ(t, bdt(59, 59, 23, 31, 11, 69, 3, 364));
}

}  // namespace
}  // namespace morb
