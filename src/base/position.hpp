#pragma once
// The position work fields and their conversions between degrees and the
// degrees-minutes-hemisphere form of the reports and the GPS sentences.
#include <cstdint>
#include <string>
#include <string_view>

namespace morb {

struct PositionWork {
  int16_t lat_degrees = 0;
  float lat_minutes = 0;  // minutes with their fraction (the parsers first store the raw ddmm.mmmm here)
  int16_t lat_whole_minutes = 0;
  char lat_letter = ' ';  // 'N' or 'S'
  int16_t lon_degrees = 0;
  float lon_minutes = 0;
  int16_t lon_whole_minutes = 0;
  char lon_letter = ' ';  // 'E' or 'W'
  float latitude = 0;     // degrees, south negative
  float longitude = 0;    // degrees, west negative
};

// value (degrees) as a text of length characters with length - 9 decimals of a
// minute: degrees in three columns with at least two digits, a blank, two-digit
// whole minutes, the fraction ("." and the decimals), a blank, the hemisphere
// letter (letters[1] for a negative value, else letters[0]). The value is rounded
// to the last decimal, halves away from zero. A field that cannot hold its number
// is filled with "*"; a length below 9 gives a text of asterisks (parts as for 9).
// Returns the text; degrees, whole minutes and minutes (with fraction) go out.
std::string format_coordinate(std::string_view letters, int length, float value, int16_t& degrees,
                              int16_t& whole_minutes, float& minutes);

// format_coordinate on the work latitude ("NS") or longitude ("EW"); keeps the
// degrees, whole minutes, minutes and the letter in the work fields.
std::string format_latitude(PositionWork& position, int length);
std::string format_longitude(PositionWork& position, int length);

// The WMO quadrant Qc of the work position: 1 NE, 7 NW, 3 SE, 5 SW (zero counts as
// north and east).
int16_t quadrant_of(const PositionWork& position);

// Work latitude and longitude from degrees, minutes and letters ("S" and "W"
// negative).
void coordinate_from_parts(PositionWork& position);

}  // namespace morb
