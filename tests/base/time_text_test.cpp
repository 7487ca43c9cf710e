#include "base/time_text.hpp"

#include <gtest/gtest.h>

#include "base/clock_convert.hpp"

namespace morb {
namespace {

struct Scratch {
  int16_t second = -7, minute = -7, hour = -7, day = -7, month = -7, year = -7;
};

TEST(TimeText, FormatsThreeFields) {
  struct Case {
    int32_t value;
    const char* hms;
    const char* ymd;
    const char* spaced;
  } cases[] = {
      {123456, "12:34:56", "12/34/56", "12 34 56"},
      {30000, "03:00:00", "03/00/00", "03 00 00"},
      {0, "00:00:00", "00/00/00", "00 00 00"},
      {990714, "99:07:14", "99/07/14", "99 07 14"},
      {-1, "XX:XX:XX", "XX/XX/XX", "XX XX XX"},
      {-123456, "XX:XX:XX", "XX/XX/XX", "XX XX XX"},
      {1234567, "**:45:67", "**/45/67", "** 45 67"},  // first field beyond two columns
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_hms(c.value), c.hms) << c.value;
    EXPECT_EQ(format_ymd(c.value), c.ymd) << c.value;
    EXPECT_EQ(format_spaced(c.value), c.spaced) << c.value;
    EXPECT_EQ(format_hms(c.value).size(), 8u);
  }
}

bool operator==(const Scratch& x, const Scratch& y) {
  return x.second == y.second && x.minute == y.minute && x.hour == y.hour && x.day == y.day &&
         x.month == y.month && x.year == y.year;
}

// A time sets hour, minute and second only; a date sets year, month and day only.
Scratch time_of(int16_t h, int16_t mi, int16_t s) { return {s, mi, h, -7, -7, -7}; }
Scratch date_of(int16_t y, int16_t mo, int16_t d) { return {-7, -7, -7, d, mo, y}; }

TEST(TimeText, ParsesTimesModulo24AndDates) {
  struct Case {
    const char* text;
    int32_t value;
    Scratch record;
  } cases[] = {
      {"12:34:56", 123456, time_of(12, 34, 56)},
      {"25:10:05", 11005, time_of(1, 10, 5)},
      {"24:00:00", 0, time_of(0, 0, 0)},
      {"03 00 00", 30000, time_of(3, 0, 0)},
      {" 3: 0: 0", 30000, time_of(3, 0, 0)},  // blanks count as nothing
      {"12:30", 123000, time_of(12, 30, 0)},  // short text reads as padded with blanks
      {"1 :2 :3 ", 10203, time_of(1, 2, 3)},
      {"95/07/14", 950714, date_of(95, 6, 14)},
      {"05/07/14", 50714, date_of(105, 6, 14)},
      {"80/01/01", 800101, date_of(80, 0, 1)},
      {"79/12/31", 791231, date_of(179, 11, 31)},
  };
  for (const auto& c : cases) {
    Scratch s;
    int32_t value = 0;
    EXPECT_TRUE(parse_three_fields(c.text, value, s)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_TRUE(s == c.record) << c.text;
  }
}

TEST(TimeText, ReadFailureGivesMinusOneAndLeavesRecord) {
  for (const char* text : {"XX:XX:XX", "12:3a:00", "1.:00:00", "ab"}) {
    Scratch s;
    int32_t value = 777;
    EXPECT_FALSE(parse_three_fields(text, value, s)) << text;
    EXPECT_EQ(value, -1) << text;
    EXPECT_EQ(s.hour, -7) << text;
    EXPECT_EQ(s.second, -7) << text;
  }
  // Blanks are no read failure: they count as nothing.
  Scratch s;
  int32_t value = 5;
  EXPECT_TRUE(parse_three_fields("", value, s));
  EXPECT_EQ(value, 0);
}

TEST(TimeText, ParsesIntoTheClockWorkRecord) {
  BrokenDownTime t{.second = 1, .minute = 2, .hour = 3, .day = 4, .month = 5, .year = 106};
  int32_t value = 0;
  EXPECT_TRUE(parse_three_fields("23:59:58", value, t));
  EXPECT_EQ(value, 235958);
  EXPECT_TRUE(parse_three_fields("02/01/31", value, t));
  EXPECT_EQ(value, 20131);
  const BrokenDownTime expected{.second = 58, .minute = 59, .hour = 23, .day = 31, .month = 0, .year = 102};
  EXPECT_TRUE(t == expected);
}

TEST(TimeText, AppendText) {
  struct Case {
    std::string text;
    const char* tail;
    std::string expected;
  } cases[] = {
      {"C:\\DATA\\  ", "MET.DAT", "C:\\DATA\\ME"},  // 10 characters holding 8: two fit
      {"C:\\DATA\\" + std::string(12, ' '), "MET.DAT", "C:\\DATA\\MET.DAT     "},
      {"C:\\DATA   ", "X", "C:\\DATAX  "},
      {"FULLFULL", "X", "FULLFULL"},  // already full: unchanged
      {"    ", "AB", "AB  "},
  };
  for (auto c : cases) {
    append_text(c.text, c.tail);
    EXPECT_EQ(c.text, c.expected);
    EXPECT_EQ(c.text.size(), c.expected.size());
  }
}

}  // namespace
}  // namespace morb
