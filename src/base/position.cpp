/*
 * Converts between signed degrees and degrees, minutes and hemisphere letter. One routine formats
 * both latitude and longitude: it scales the value to an integer count of the last decimal, splits
 * that count and builds the text, and the wrappers copy the parts out. Because rounding comes
 * before splitting, the minutes never show as 60. The way back uses the degrees, the minutes with
 * their fraction and the letter, not the whole minutes.
 */
#include "base/position.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace morb {

namespace {

// Decimals of a minute that the rounding works to. Beyond this a 32-bit real holds
// no more digits; further decimals are written as zeros.
constexpr int kMaxRoundingDecimals = 8;
constexpr int kShortestText = 9;  // "ddd mm. L"

struct Coordinate {
  std::string text;
  int16_t degrees = 0;
  int16_t whole_minutes = 0;
  float minutes = 0;
  char letter = ' ';
};

int64_t power_of_ten(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

Coordinate coordinate(std::string_view letters, int length, float value) {
  Coordinate c;
  // The letter follows the sign before rounding, so -0.00001 at length 11 reads as zero degrees
  // and minutes but still gets letters[1].
  c.letter = value < 0 ? letters[1] : letters[0];
  const int decimals = std::max(length - kShortestText, 0);
  // Length 20 asks for 11 decimals: 8 are rounded and the last 3 are written as zeros.
  const int rounded = std::min(decimals, kMaxRoundingDecimals);
  const int64_t fraction_unit = power_of_ten(rounded);
  const int64_t degree_unit = 60 * fraction_unit;

  // The scaled value in 32-bit real arithmetic, as the coordinate itself is held:
  // 12.5075 degrees is 7504.5 tenths of a minute there and rounds up to 30.5'.
  const float scaled = std::fabs(value) * float(degree_unit);
  // The limit keeps the conversion to int64_t below in range. A value that fails, NaN included,
  // leaves the asterisks in place and the numeric parts at 0.
  const bool fits = std::isfinite(scaled) && scaled < 1e18f;
  std::string degrees_text(3, '*');
  std::string minutes_text(2, '*');
  std::string fraction_text(size_t(decimals) + 1, '*');
  if (fits) {
    // 12.5075 at length 10 has a degree_unit of 600: 7504.5 becomes 7505, which splits into 12
    // degrees and a rest of 305, so 30 whole minutes and 30.5 minutes.
    const int64_t m = int64_t(std::floor(double(scaled) + 0.5));  // halves away from zero
    const int64_t degrees = m / degree_unit;
    const int64_t rest = m - degrees * degree_unit;
    c.degrees = int16_t(std::min<int64_t>(degrees, std::numeric_limits<int16_t>::max()));
    c.whole_minutes = int16_t(rest / fraction_unit);
    c.minutes = float(rest) / float(fraction_unit);
    char field[32];
    // Above 999 only the degrees stay as asterisks; the minutes are still written.
    if (degrees <= 999) {
      std::snprintf(field, sizeof field, "%3.2d", int(degrees));
      degrees_text = field;
    }
    std::snprintf(field, sizeof field, "%02d", int(c.whole_minutes));
    minutes_text = field;
    fraction_text = ".";
    if (rounded > 0) {
      const std::string digits = std::to_string(rest % fraction_unit);
      // Restores the leading zeros that to_string drops: 5 with two decimals becomes "05".
      fraction_text.append(size_t(rounded) - digits.size(), '0');
      fraction_text += digits;
    }
    fraction_text.append(size_t(decimals - rounded), '0');
  }
  if (length < kShortestText) {
    c.text.assign(size_t(std::max(length, 0)), '*');
  } else {
    c.text = degrees_text + " " + minutes_text + fraction_text + " " + c.letter;
  }
  return c;
}

std::string keep_parts(const Coordinate& c, int16_t& degrees, int16_t& whole_minutes, float& minutes) {
  degrees = c.degrees;
  whole_minutes = c.whole_minutes;
  minutes = c.minutes;
  return c.text;
}

}  // namespace

std::string format_coordinate(std::string_view letters, int length, float value, int16_t& degrees,
                              int16_t& whole_minutes, float& minutes) {
  return keep_parts(coordinate(letters, length, value), degrees, whole_minutes, minutes);
}

std::string format_latitude(PositionWork& p, int length) {
  const Coordinate c = coordinate("NS", length, p.latitude);
  p.lat_letter = c.letter;
  return keep_parts(c, p.lat_degrees, p.lat_whole_minutes, p.lat_minutes);
}

std::string format_longitude(PositionWork& p, int length) {
  const Coordinate c = coordinate("EW", length, p.longitude);
  p.lon_letter = c.letter;
  return keep_parts(c, p.lon_degrees, p.lon_whole_minutes, p.lon_minutes);
}

int16_t quadrant_of(const PositionWork& p) {
  if (p.latitude >= 0) return p.longitude >= 0 ? 1 : 7;
  return p.longitude >= 0 ? 3 : 5;
}

// Degrees and minutes are taken as magnitudes: 12 degrees 30 minutes with 'S' gives -12.5. A
// letter other than 'S' or 'W', a blank included, leaves the value positive.
void coordinate_from_parts(PositionWork& p) {
  p.latitude = float(p.lat_degrees) + p.lat_minutes / 60.0f;
  if (p.lat_letter == 'S') p.latitude = -p.latitude;
  p.longitude = float(p.lon_degrees) + p.lon_minutes / 60.0f;
  if (p.lon_letter == 'W') p.longitude = -p.longitude;
}

}  // namespace morb
