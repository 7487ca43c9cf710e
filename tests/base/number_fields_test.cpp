#include "base/number_fields.hpp"

#include <gtest/gtest.h>

namespace morb {
namespace {

TEST(NumberFields, IntegerFields) {
  struct Case {
    const char* field;
    bool ok;
    int32_t value;
  } cases[] = {
      {"  23", true, 23}, {"0023", true, 23}, {"    ", true, 0},  {" -5", true, -5}, {"+7", true, 7},
      {"2 3", true, 23},  {"-", true, 0},     {"1a", false, 0},   {"1.0", false, 0}, {"--1", false, 0},
      {"\t1", false, 0},  {"4294967296", false, 0},              {"-2147483648", true, INT32_MIN},
  };
  for (const auto& c : cases) {
    int32_t v = -99;
    EXPECT_EQ(read_int_field(c.field, v), c.ok) << c.field;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.field;
    }
  }
}

TEST(NumberFields, RealFields) {
  struct Case {
    const char* field;
    int decimals;
    bool ok;
    float value;
  } cases[] = {
      {" 12.508", 3, true, 12.508f},   {"-12.508", 3, true, -12.508f}, {"  12508", 3, true, 12.508f},
      {"       ", 3, true, 0.0f},      {"-123.456", 3, true, -123.456f}, {"1.5E2", 3, true, 150.0f},
      {"1.5D+2", 3, true, 150.0f},     {"15-1", 1, true, 0.15f},         {" .5", 3, true, 0.5f},
      {"12.5.0", 3, false, 0},         {"abc", 3, false, 0},            {"1E", 3, false, 0},
      {".", 3, false, 0},              {"1E999", 3, false, 0},
  };
  for (const auto& c : cases) {
    float v = -99;
    EXPECT_EQ(read_real_field(c.field, c.decimals, v), c.ok) << c.field;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value) << c.field;
    }
  }
}

TEST(NumberFields, Output) {
  EXPECT_EQ(format_int_field(5, 2, 2), "05");
  EXPECT_EQ(format_int_field(23, 3, 3), "023");
  EXPECT_EQ(format_int_field(150, 4, 4), "0150");
  EXPECT_EQ(format_int_field(105, 2, 2), "**");
  EXPECT_EQ(format_int_field(-5, 2, 2), "**");
  EXPECT_EQ(format_int_field(-5, 3, 2), "-05");
  EXPECT_EQ(format_int_field(7, 6, 1), "     7");
  EXPECT_EQ(format_real_field(12.508f, 7, 3), " 12.508");
  EXPECT_EQ(format_real_field(-12.508f, 7, 3), "-12.508");
  EXPECT_EQ(format_real_field(-123.456f, 8, 3), "-123.456");
  EXPECT_EQ(format_real_field(0.5f, 7, 3), "  0.500");
  EXPECT_EQ(format_real_field(1234.5f, 7, 3), "*******");
  EXPECT_EQ(format_real_field(std::numeric_limits<float>::quiet_NaN(), 7, 3), "*******");
  EXPECT_TRUE(field_overflowed("**"));
  EXPECT_FALSE(field_overflowed("05"));
}

}  // namespace
}  // namespace morb
