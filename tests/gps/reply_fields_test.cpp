/*
 * Checks the functions that pick numbered fields out of a receiver's reply and turn them into
 * integers, reals, angles and dates. They work on plain text, so no rig is needed. Positions and
 * field numbers count from 1, and the fields start after the header found at the given position.
 * An empty or absent field is reported and leaves the caller's number as it was, which the tests
 * show by presetting it.
 */
#include "gps/reply_fields.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/clock_convert.hpp"

namespace morb {
namespace {

// In "A,12;;5" the header is "A,", field 1 is 12, field 2 is the nothing between the two
// semicolons and field 3 is 5. A number too large for 32 bits stops at the largest value.
TEST(FieldInt, FieldsAfterTheHeaderEndedByAnyMark) {
  const struct {
    const char* text;
    int p, n;
    Status status;
    int32_t value;  // 99: left alone
  } cases[] = {
      {"A,12;;5", 1, 1, kFieldOk, 12},
      {"A,12;;5", 1, 2, kFieldEmpty, 99},
      {"A,12;;5", 1, 3, kFieldOk, 5},
      {"A,12;;5", 1, 4, kFieldEmpty, 99},  // past the end
      {"XY{1.2:3}", 1, 3, kFieldOk, 3},    // "." and ":" end fields too
      {"XY{1.2:3}", 3, 1, kFieldOk, 1},      // from position 3: the header is "{"
      {"XY{1.2:3}", 4, 1, kFieldEmpty, 99},  // from position 4 there is no header
      {"no header", 1, 1, kFieldEmpty, 99},
      {"H; -42x,7", 1, 1, kFieldOk, -42},  // blanks and a sign; stops at a non-digit
      {"H;abc", 1, 1, kFieldOk, 0},        // not empty: converts to 0
      {"H;99999999999", 1, 1, kFieldOk, 2147483647},
  };
  for (const auto& c : cases) {
    const std::string text(c.text);
    int32_t value = 99;
    const Status status = field_int(text, c.p, c.n, value);
    EXPECT_EQ(status, c.status) << c.text << " " << c.n;
    EXPECT_EQ(value, c.value) << c.text << " " << c.n;
  }
}

TEST(FieldInt, TheTextEndsAtANul) {
  // The length 8 is needed: without it the string would end at the NUL and the ",7" behind it
  // would not be there to be ignored.
  const std::string text("H;5,6\0,7", 8);
  int32_t value = 99;
  field_int(text, 1, 2, value);
  EXPECT_EQ(value, 6);
  EXPECT_EQ(field_int(text, 1, 3, value), kFieldEmpty);
}

TEST(FieldReal, SkipsOneQuoteAndReadsTheWholePart) {
  float v = 5.0f;
  // Position 5 is the "{", so field 3 is the quoted -1.
  EXPECT_EQ(field_real("$DCE{0,0,\"-1\"}", 5, 3, v), kFieldOk);
  EXPECT_EQ(v, -1.0f);
  field_real("{0,0,2.5}", 1, 3, v);  // "." ends the field: 2
  EXPECT_EQ(v, 2.0f);
  field_real("{0,0,nan}", 1, 3, v);  // only decimal forms
  EXPECT_EQ(v, 0.0f);
  v = 3.0f;
  EXPECT_EQ(field_real("{0,0,}", 1, 3, v), kFieldEmpty);
  EXPECT_EQ(v, 3.0f);
}

// The arguments after the position are the degrees field, the sign field, the result and the
// weight of the fraction. Here 07 and 038 give 7 + 38 * 0.001 = 7.038 minutes, so 48 + 7.038 / 60
// = 48.1173, negative because field 12 is 1.
TEST(FieldAngle, DegreesMinutesFractionAndSign) {
  float a = 0;
  // Fields 9-12 hold 48, 07, 038 and 1: south.
  const std::string inf = "{0,0,0,0,0,0,0,0,48,07,038,1,011,31,000,0}";
  EXPECT_EQ(field_angle(inf, 1, 9, 12, a, 0.001f), 0);
  EXPECT_NEAR(a, -48.1173, 1e-4);
  EXPECT_EQ(field_angle(inf, 1, 13, 16, a, 0.001f), 0);
  EXPECT_NEAR(a, 11.5167, 1e-4);
  // Sign field 0 means that there is none, and the angle stays positive: 5 + 30 / 60 = 5.5.
  EXPECT_EQ(field_angle("X;5,30", 1, 1, 0, a, 0.01f), 0);  // missing fraction counts 0
  EXPECT_NEAR(a, 5.5, 1e-6);
  a = 7;
  EXPECT_EQ(field_angle("X;,30,00", 1, 1, 0, a, 0.01f), 1);  // only the degrees' failure counts
  EXPECT_EQ(a, 7);
}

TEST(FieldDateTime, LayoutsYearsAndMonths) {
  // Months are stored from 0 and years from 1900, so 12 becomes 11, and both 2026 and 26 become
  // 126. After a failure the year is still the raw 2026, so the time is usable only when the
  // result is 0.
  const struct {
    const char* text;
    int first, last, layout, result;
    BrokenDownTime t;  // from all 1s
  } cases[] = {
      {"J 0;2026,12,31,12,00,05", 1, 6, date_layout::kYearFirst, 0, {5, 0, 12, 31, 11, 126, 1, 1, 1}},
      {"t 0;31,12,26,12,00,05", 1, 6, date_layout::kDayFirst, 0, {5, 0, 12, 31, 11, 126, 1, 1, 1}},
      {"{2,12,31,1999,23:59:58}", 2, 7, date_layout::kMonthFirst, 0, {58, 59, 23, 31, 11, 99, 1, 1, 1}},
      {"{12:35:19}", 1, 3, date_layout::kTimeOnly, 0, {19, 35, 12, 1, 1, 1, 1, 1, 1}},
      {"A;2026,12,31,12,00", 1, 5, date_layout::kYearFirst, 0, {1, 0, 12, 31, 11, 126, 1, 1, 1}},
      {"J;2026,,31", 1, 6, date_layout::kYearFirst, 1, {1, 1, 1, 1, 1, 2026, 1, 1, 1}},  // ends at field 2
  };
  for (const auto& c : cases) {
    // Starting from 1s shows which members were not written, such as the date under kTimeOnly or
    // the seconds when the range ends at the minutes.
    BrokenDownTime t{1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(field_date_time(c.text, 1, c.first, c.last, c.layout, t), c.result) << c.text;
    EXPECT_EQ(t, c.t) << c.text;
  }
}

}  // namespace
}  // namespace morb
