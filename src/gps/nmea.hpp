#pragma once
// The NMEA 0183 sentences GPZDA, GPGGA and GPRMC turned into clock and position
// values. Checksums are not verified. Each parser changes the sentence text in
// place (nmea_prepare) and never reads past the end of the span it is given, NUL
// or no NUL.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/clock_convert.hpp"
#include "base/position.hpp"

namespace morb {

// The sentence as the GPS reading leaves it: "$", the id, the fields separated by
// commas with the checksum still on the last one, then NUL and blanks.
constexpr size_t kGpsSentenceLength = 82;
using GpsSentence = std::array<char, kGpsSentenceLength>;

// Result of a parser that converted the whole sentence.
constexpr int16_t kNmeaParsed = 0;
constexpr int16_t kNmeaFailed = -1;

// Commas become blanks, counting the fields, until the first blank or NUL (made a
// NUL, ending the text) or the first empty field (",,": the second comma and all
// behind it stay as they are). Returns the number of fields passed, id included;
// with an empty field, the fields before it plus 1.
int16_t nmea_prepare(std::span<char> text);

// The scan templates, as C's formatted scan reads them.
inline constexpr const char* kZdaTemplate = "%s%2d%2d%f %d %d %d";
inline constexpr const char* kGgaTemplate = "%s%2d%2d%f %f %c %f %c %d %d";
inline constexpr const char* kRmcTemplate = "%s%2d%2d%f %c %f %c %f %c %f %f %2d%2d%2d";

// $GPZDA,201530.00,04,07,2002,00,00*60 -> pc_time 20:15:30, 4 July 2002 (the
// seconds, with any fraction, truncated). Gives kNmeaParsed when all seven items
// were read, else kNmeaFailed. Items read before a failure stay stored.
int16_t parse_gpzda(std::span<char> text, BrokenDownTime& pc_time);

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47 -> work_time
// 12:35:19 (seconds truncated), 48 7.038 N, 11 31.000 E, fix 1, 8 satellites.
// Gives kNmeaParsed, or the field count of nmea_prepare (nonzero) when fewer than
// 9 fields or fewer than the 10 items were read; items read before that stay
// stored, which is why the fix and the satellites are the caller's to keep.
int16_t parse_gpgga(std::span<char> text, BrokenDownTime& work_time, PositionWork& position,
                    int16_t& fix, int16_t& satellites);

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A ->
// (also with speed and course empty, as a receiver at rest sends them)
// work_time 23 March 1994 12:35:19 (seconds rounded), fix 1 for status "A" (and a
// usable mode and navigational status, below), else 0; two-digit years below 80
// are 20xx. Gives as GGA does (14 items).
// The fields NMEA 2.3 and 4.1 add to RMC after the magnetic variation: the mode
// indicator (field 12: A autonomous, D differential, P precise, R and F RTK;
// E estimated, M manual, S simulated and N not valid give no usable fix) and the
// navigational status (field 13: V not valid). True when neither says the fix is
// unusable, also when the sentence is older and has neither.
bool rmc_mode_usable(std::span<const char> text);

// The RMC text (up to its NUL) with an empty speed (field 7) or course (field 8)
// made "0", so that the scan reads on to the date; empty when neither is empty.
std::string rmc_motion_filled(std::span<const char> text);

int16_t parse_gprmc(std::span<char> text, BrokenDownTime& work_time, PositionWork& position,
                    int16_t& fix);

}  // namespace morb
