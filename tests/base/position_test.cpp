#include "base/position.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morb {
namespace {

struct CoordinateCase {
  const char* legend;
  const char* letters;
  int length;
  float value;
  const char* text;
  int16_t degrees;
  int16_t whole_minutes;
  float minutes;
};

TEST(FormatCoordinate, LayoutRoundingAndParts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const CoordinateCase cases[] = {
      {"south, one decimal; 7504.5 tenths round up", "NS", 10, -12.5075f, " 12 30.5 S", 12, 30, 30.5f},
      {"north, the same value", "NS", 10, 12.5075f, " 12 30.5 N", 12, 30, 30.5f},
      {"three-digit degrees, two decimals, west", "EW", 11, -179.999f, "179 59.94 W", 179, 59, 59.94f},
      {"no decimals: the point alone", "EW", 9, 0.0f, " 00 00. E", 0, 0, 0.0f},
      {"negative zero is not negative", "EW", 9, -0.0f, " 00 00. E", 0, 0, 0.0f},
      {"half a minute rounds away from zero", "NS", 9, 0.125f, " 00 08. N", 0, 8, 8.0f},
      {"the same below zero", "NS", 9, -0.125f, " 00 08. S", 0, 8, 8.0f},
      {"three decimals", "NS", 12, 48.117302f, " 48 07.038 N", 48, 7, 7.038f},
      {"rounding carries into the degrees", "NS", 10, 12.99999f, " 13 00.0 N", 13, 0, 0.0f},
      {"more decimals than a real holds: zeros", "NS", 22, -12.5075f, " 12 30.4499507200000 S", 12, 30,
       30.44995f},
      {"degrees beyond three columns", "NS", 10, 1234.5f, "*** 30.0 N", 1234, 30, 30.0f},
      {"not a number", "NS", 10, nan, "*** **** N", 0, 0, 0.0f},
      {"shorter than the layout: asterisks, whole minutes", "NS", 8, 12.5f, "********", 12, 30, 30.0f},
      {"empty text", "NS", 0, 12.5f, "", 12, 30, 30.0f},
  };
  for (const auto& c : cases) {
    int16_t degrees = -7, whole = -7;
    float minutes = -7;
    const std::string text = format_coordinate(c.letters, c.length, c.value, degrees, whole, minutes);
    EXPECT_EQ(text, c.text) << c.legend;
    EXPECT_EQ(int(text.size()), std::max(c.length, 0)) << c.legend;
    EXPECT_EQ(degrees, c.degrees) << c.legend;
    EXPECT_EQ(whole, c.whole_minutes) << c.legend;
    EXPECT_NEAR(minutes, c.minutes, 1e-4) << c.legend;
  }
}

TEST(FormatLatitudeLongitude, KeepThePartsAndTheLetter) {
  PositionWork p;
  p.latitude = -12.5075f;
  p.longitude = 145.25f;
  EXPECT_EQ(format_latitude(p, 10), " 12 30.5 S");
  EXPECT_EQ(format_longitude(p, 10), "145 15.0 E");
  EXPECT_EQ(p.lat_degrees, 12);
  EXPECT_EQ(p.lat_whole_minutes, 30);
  EXPECT_FLOAT_EQ(p.lat_minutes, 30.5f);
  EXPECT_EQ(p.lat_letter, 'S');
  EXPECT_EQ(p.lon_degrees, 145);
  EXPECT_EQ(p.lon_whole_minutes, 15);
  EXPECT_FLOAT_EQ(p.lon_minutes, 15.0f);
  EXPECT_EQ(p.lon_letter, 'E');
  p.longitude = -0.01f;
  EXPECT_EQ(format_longitude(p, 11), " 00 00.60 W");
  EXPECT_EQ(p.lon_letter, 'W');
}

TEST(QuadrantOf, FourQuadrantsZeroCountsAsNorthAndEast) {
  const struct {
    float lat, lon;
    int16_t quadrant;
  } cases[] = {{10, 20, 1}, {0, 0, 1}, {10, -20, 7}, {0, -0.5f, 7}, {-10, 20, 3}, {-10, 0, 3}, {-10, -20, 5}};
  for (const auto& c : cases) {
    PositionWork p;
    p.latitude = c.lat;
    p.longitude = c.lon;
    EXPECT_EQ(quadrant_of(p), c.quadrant) << c.lat << " " << c.lon;
  }
}

TEST(CoordinateFromParts, SouthAndWestNegative) {
  PositionWork p;
  p.lat_degrees = 48;
  p.lat_minutes = 7.038f;
  p.lat_letter = 'N';
  p.lon_degrees = 11;
  p.lon_minutes = 31.0f;
  p.lon_letter = 'W';
  coordinate_from_parts(p);
  EXPECT_NEAR(p.latitude, 48.1173f, 1e-5);
  EXPECT_NEAR(p.longitude, -11.516667f, 1e-5);
  p.lat_letter = 'S';
  p.lon_letter = 'E';
  coordinate_from_parts(p);
  EXPECT_NEAR(p.latitude, -48.1173f, 1e-5);
  EXPECT_NEAR(p.longitude, 11.516667f, 1e-5);
  // Only the capital letters turn the sign, as the sentences write them.
  p.lat_letter = 's';
  coordinate_from_parts(p);
  EXPECT_GT(p.latitude, 0);
}

}  // namespace
}  // namespace morb
