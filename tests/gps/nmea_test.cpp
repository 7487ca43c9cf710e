#include "gps/nmea.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gps/gps_link.hpp"
#include "support/nmea_support.hpp"


namespace morb {
namespace {

using test::sentence_buffer;
using test::text_of;

TEST(NmeaPrepare, CountsFieldsUpToTheEndOrTheFirstEmptyField) {
  const struct {
    const char* in;
    int16_t count;
    const char* out;  // up to the first NUL
  } cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", 14,
       "$GPGGA 123519 4807.038 N 01131.000 E 1 08 0.9 545.4 M 46.9 M ,*47"},
      {"$GPGGA,123519,,,,,0,00,,,M,,M,,*66", 3, "$GPGGA 123519 ,,,,0,00,,,M,,M,,*66"},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", 12,
       "$GPRMC 123519 A 4807.038 N 01131.000 E 022.4 084.4 230394 003.1 W*6A"},
      {"$GPZDA 201530,04", 1, "$GPZDA"},  // a blank ends the text
      {"", 1, ""},
      {",,x", 2, " ,x"},
  };
  for (const auto& c : cases) {
    GpsSentence s = sentence_buffer(c.in);
    EXPECT_EQ(nmea_prepare(s), c.count) << c.in;
    EXPECT_EQ(text_of(s), c.out) << c.in;
  }
}

TEST(NmeaPrepare, StopsAtTheEndOfABufferWithoutNul) {
  std::string bytes = "a,b,c,";
  EXPECT_EQ(nmea_prepare(std::span<char>(bytes.data(), 5)), 3);
  EXPECT_EQ(bytes, "a b c,");  // the byte after the span is not touched
  bytes = "ab,";
  EXPECT_EQ(nmea_prepare(std::span<char>(bytes.data(), bytes.size())), 2);
  EXPECT_EQ(bytes, "ab ");
  EXPECT_EQ(nmea_prepare(std::span<char>()), 1);
}

using fuzz::Nmea;
using test::parse_as_read;

// The records every parse starts from (see NmeaOutcome).
const fuzz::NmeaOutcome kStart;
const BrokenDownTime kStartTime = kStart.time;

TEST(ParseGpzda, DateAndTimeIntoTheRecord) {
  const struct {
    const char* sentence;
    int16_t result;
    BrokenDownTime time;
  } cases[] = {
      {"$GPZDA,201530,04,07,2002,00,00*60", 0, {30, 15, 20, 4, 6, 102, 5, 57, 0}},
      {"$GPZDA,222449,25,10,2010,+00,00", 0, {49, 24, 22, 25, 9, 110, 5, 57, 0}},  // no checksum
      {"$GPZDA,201530,04,07,2002*6A", 0, {30, 15, 20, 4, 6, 102, 5, 57, 0}},      // checksum on the year
      // Seconds with any number of fraction digits, truncated.
      {"$GPZDA,201530.00,04,07,2002,00,00*60", 0, {30, 15, 20, 4, 6, 102, 5, 57, 0}},
      {"$GPZDA,081411.999,26,05,2014,,*5D", 0, {11, 14, 8, 26, 4, 114, 5, 57, 0}},
      {"$GPZDA,081411.5,26,05,2014,,*5D", 0, {11, 14, 8, 26, 4, 114, 5, 57, 0}},
      {"$GPZDA,081411.,26,05,2014,,*5D", 0, {11, 14, 8, 26, 4, 114, 5, 57, 0}},
      {"$GPZDA,081411.0000000,26,05,2014,,*5D", 0, {11, 14, 8, 26, 4, 114, 5, 57, 0}},
      {"$GPZDA,201530,04,07*60", -1, kStartTime},  // four fields: not scanned
      {"$GPZDA,,04,07,2002,00,00*60", -1, kStartTime},
      // A width counts the sign: "-12345" reads as -1, 23, 45.
      {"$GPZDA,-12345,04,07,2002,00,00*60", 0, {45, 23, -1, 4, 6, 102, 5, 57, 0}},
      // The template does not know where fields begin: a short time takes the day.
      {"$GPZDA,2015,04,07,2002,00,00*60", 0, {4, 15, 20, 7, 2001, -1900, 5, 57, 0}},
  };
  for (const auto& c : cases) {
    const fuzz::NmeaOutcome o = parse_as_read(Nmea::kZda, c.sentence);
    EXPECT_EQ(o.result, c.result) << c.sentence;
    EXPECT_EQ(o.time, c.time) << c.sentence;
    EXPECT_EQ(o.fix, kStart.fix) << c.sentence;
  }
}

struct PositionExpect {
  int16_t lat_degrees;
  float lat_minutes;
  char lat_letter;
  int16_t lon_degrees;
  float lon_minutes;
  char lon_letter;
  float latitude, longitude;
};

void expect_position(const PositionWork& p, const PositionExpect& e, const std::string& legend) {
  EXPECT_EQ(p.lat_degrees, e.lat_degrees) << legend;
  EXPECT_NEAR(p.lat_minutes, e.lat_minutes, 2e-4) << legend;  // a 32-bit real of ddmm.mmmm
  EXPECT_EQ(p.lat_letter, e.lat_letter) << legend;
  EXPECT_EQ(p.lon_degrees, e.lon_degrees) << legend;
  EXPECT_NEAR(p.lon_minutes, e.lon_minutes, 2e-4) << legend;
  EXPECT_EQ(p.lon_letter, e.lon_letter) << legend;
  EXPECT_NEAR(p.latitude, e.latitude, 2e-5) << legend;
  EXPECT_NEAR(p.longitude, e.longitude, 2e-5) << legend;
  // Only format_latitude and format_longitude write the whole minutes.
  EXPECT_EQ(p.lat_whole_minutes, kStart.position.lat_whole_minutes) << legend;
  EXPECT_EQ(p.lon_whole_minutes, kStart.position.lon_whole_minutes) << legend;
}

TEST(ParseGpgga, TimePositionFixAndSatellites) {
  const struct {
    const char* sentence;
    BrokenDownTime time;
    PositionExpect position;
    int16_t fix, satellites;
  } cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", {19, 35, 12, 54, 55, 56, 5, 57, 0},
       {48, 7.038f, 'N', 11, 31.0f, 'E', 48.1173f, 11.516667f}, 1, 8},
      // Seconds are truncated.
      {"$GPGGA,235959.6,3349.0337,S,01843.9282,W,2,07,02.31,000115.4,M,0033.3,M,,",
       {59, 59, 23, 54, 55, 56, 5, 57, 0},
       {33, 49.0337f, 'S', 18, 43.9282f, 'W', -33.817228f, -18.732137f}, 2, 7},
      // Quality 0 with every field present parses; half a minute stays half a minute.
      {"$GPGGA,000000.50,0000.500,N,00000.000,E,0,00,,,M,,M,,*5A", {0, 0, 0, 54, 55, 56, 5, 57, 0},
       {0, 0.5f, 'N', 0, 0.0f, 'E', 0.0083333f, 0.0f}, 0, 0},
  };
  for (const auto& c : cases) {
    const fuzz::NmeaOutcome o = parse_as_read(Nmea::kGga, c.sentence);
    EXPECT_EQ(o.result, 0) << c.sentence;
    EXPECT_EQ(o.time, c.time) << c.sentence;
    expect_position(o.position, c.position, c.sentence);
    EXPECT_EQ(o.fix, c.fix) << c.sentence;
    EXPECT_EQ(o.satellites, c.satellites) << c.sentence;
  }
}

TEST(ParseGpgga, FailuresKeepTheFieldCountAndWhatWasStored) {
  // Fewer than 9 fields: nothing scanned.
  fuzz::NmeaOutcome o = parse_as_read(Nmea::kGga, "$GPGGA,123519,,,,,0,00,,,M,,M,,*66");
  EXPECT_EQ(o.result, 3);
  EXPECT_EQ(o.time, kStartTime);
  EXPECT_EQ(o.fix, kStart.fix);

  // The fix quality is not a number: eight items stored, the raw latitude and
  // longitude still unsplit in the minutes fields.
  o = parse_as_read(Nmea::kGga, "$GPGGA,123519,4807.038,N,01131.000,E,X,08,0.9,545.4,M,46.9,M,,*47");
  EXPECT_EQ(o.result, 14);
  EXPECT_EQ(o.time, (BrokenDownTime{51, 35, 12, 54, 55, 56, 5, 57, 0}));
  EXPECT_FLOAT_EQ(o.position.lat_minutes, 4807.038f);
  EXPECT_EQ(o.position.lat_letter, 'N');
  EXPECT_FLOAT_EQ(o.position.lon_minutes, 1131.0f);
  EXPECT_EQ(o.position.lon_letter, 'E');
  EXPECT_EQ(o.position.lat_degrees, kStart.position.lat_degrees);
  EXPECT_FLOAT_EQ(o.position.latitude, kStart.position.latitude);
  EXPECT_EQ(o.fix, kStart.fix);
  EXPECT_EQ(o.satellites, kStart.satellites);
}

TEST(ParseGprmc, DateTimeAndStatus) {
  const struct {
    const char* sentence;
    int16_t result;
    BrokenDownTime time;
    int16_t fix;
  } cases[] = {
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", 0,
       {19, 35, 12, 23, 2, 94, 5, 57, 0}, 1},
      // Seconds are rounded: 59.6 becomes 60, carried later by utc_to_seconds.
      {"$GPRMC,235959.6,A,4807.038,N,01131.000,E,022.4,084.4,311299,003.1,W*6A", 0,
       {60, 59, 23, 31, 11, 99, 5, 57, 0}, 1},
      {"$GPRMC,000231.42,A,4807.038,N,01131.000,E,0.16,212.28,010100,,,A*59", 0,
       {31, 2, 0, 1, 0, 100, 5, 57, 0}, 1},  // 00 is 2000
      {"$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", 0,
       {19, 35, 12, 23, 2, 94, 5, 57, 0}, 0},  // complete but not valid: fix 0
      {"$GPRMC,123519,a,4807.038,N,01131.000,E,022.4,084.4,230379,003.1,W*6A", 0,
       {19, 35, 12, 23, 2, 179, 5, 57, 0}, 0},  // 79 is 2079; only "A" is valid
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230380,003.1,W*6A", 0,
       {19, 35, 12, 23, 2, 80, 5, 57, 0}, 1},
      // A receiver after the week rollover: "2208-1" reads as year -1, 1999.
      {"$GPRMC,000231.099,A,4829.0005,N,00022.0015,E,0.15,212.28,2208-1,,,A*73", 0,
       {31, 2, 0, 22, 7, 99, 5, 57, 0}, 1},
      {"$GPRMC,,V,,,,,,,,,,N*53", 2, kStartTime, kStart.fix},
      // A receiver at rest leaves speed and course empty: read on to the date.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,003.1,W*6A", 0,
       {19, 35, 12, 23, 2, 94, 5, 57, 0}, 1},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,A,V*6A", 0,
       {19, 35, 12, 23, 2, 94, 5, 57, 0}, 0},  // 4.1 navigational status V: not valid
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,D,S*6A", 0,
       {19, 35, 12, 23, 2, 94, 5, 57, 0}, 1},
      // Everything but the year: the day and the month are stored as received.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,2303*6A", 10,
       {51, 35, 12, 23, 3, 56, 5, 57, 0}, kStart.fix},
  };
  for (const auto& c : cases) {
    const fuzz::NmeaOutcome o = parse_as_read(Nmea::kRmc, c.sentence);
    EXPECT_EQ(o.result, c.result) << c.sentence;
    EXPECT_EQ(o.time, c.time) << c.sentence;
    EXPECT_EQ(o.fix, c.fix) << c.sentence;
    EXPECT_EQ(o.satellites, kStart.satellites) << c.sentence;
  }
}

TEST(ParseGprmc, PositionSplitAndSecondSixtyCarried) {
  fuzz::NmeaOutcome o =
      parse_as_read(Nmea::kRmc, "$GPRMC,235959.6,A,4807.038,N,01131.000,W,022.4,084.4,311299,003.1,W*6A");
  ASSERT_EQ(o.result, 0);
  expect_position(o.position, {48, 7.038f, 'N', 11, 31.0f, 'W', 48.1173f, -11.516667f}, "RMC west");
  EXPECT_EQ(utc_to_seconds(o.time, 0), 946684800);  // 2000-01-01 00:00:00
}

TEST(NmeaParsers, OnAReceiverFix) {
  GpsFix f;
  int16_t result = 99;
  GpsSentence s = sentence_buffer("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
  result = parse_gpgga(s, f.time, f.position, f.quality, f.satellites);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(f.time.hour, 12);
  EXPECT_EQ(f.quality, 1);
  EXPECT_EQ(f.satellites, 8);
  EXPECT_EQ(f.position.lat_degrees, 48);
  s = sentence_buffer("$GPRMC,123519,V,4807.038,S,01131.000,E,022.4,084.4,230394,003.1,W*6A");
  result = parse_gprmc(s, f.time, f.position, f.quality);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(f.time.day, 23);
  EXPECT_EQ(f.quality, 0);
  EXPECT_LT(f.position.latitude, 0);
  s = sentence_buffer("$GPZDA,201530,04,07,2002,00,00*60");
  result = parse_gpzda(s, f.calendar);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(f.calendar.year, 102);
  EXPECT_EQ(f.time.year, 94);
}

// Hostile sentences: the parsers stay inside the bytes they are given (the bytes
// around the span must come out unchanged) and end with a result.
TEST(NmeaParsers, HostileSentencesStayInsideTheirBuffer) {
  std::vector<std::string> inputs = {
      std::string(82, 'x'),                                             // no NUL, no comma
      "$GPGGA" + std::string(76, ','),                                  // commas only
      "$GPRMC,1235" + std::string(80, '9') + ",A,4807.038,N,01131.000,E,1,2,230394",  // 80 digits
      "$GPGGA,1,2,3,4,5,6,7,8,9,-99999999999999999999,1e999,N,1e,E,1,1",
      "$GPZDA,999999,99,99,99999,00,00",
  };
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += char(b == 0 ? 1 : b);
  inputs.push_back(every_byte);
  std::string commas_and_digits;
  for (int i = 0; i < 200; ++i) commas_and_digits += i % 3 ? "," : "7";
  inputs.push_back("$GPGGA" + commas_and_digits);
  for (const std::string& in : inputs) {
    for (Nmea which : {Nmea::kZda, Nmea::kGga, Nmea::kRmc}) {
      std::string guarded = "GUARD" + in + "GUARD";
      const fuzz::NmeaOutcome o = fuzz::run_nmea(which, std::span<char>(guarded.data() + 5, in.size()));
      EXPECT_NE(o.result, kStart.result);
      EXPECT_EQ(guarded.substr(0, 5), "GUARD");
      EXPECT_EQ(guarded.substr(guarded.size() - 5), "GUARD");
    }
  }
}

TEST(NmeaParsers, HugeNumbersAreHeldAtTheLimits) {
  const fuzz::NmeaOutcome o = parse_as_read(
      Nmea::kGga, "$GPGGA,9999.9e30,99999999999999999999.9,N,1e40,E,99999999999,-99999999999,x");
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.time.hour, 99);
  EXPECT_EQ(o.time.minute, 99);
  EXPECT_EQ(o.time.second, 32767);  // 9.9e30 s truncated, held at 16 bits
  EXPECT_EQ(o.position.lat_degrees, 32767);
  EXPECT_EQ(o.fix, 32767);
  EXPECT_EQ(o.satellites, -32768);
}

}  // namespace
}  // namespace morb
