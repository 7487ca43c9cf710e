/*
 * Checks how one line of NMEA text becomes fields, a reading and, joined with the other lines of
 * its second, a judgement on whether the clock may be set. Text goes through split_sentence into
 * NmeaFields, which read_sentence_fields turns into an NmeaReading; readings added to an Epoch are
 * weighed by judge_epoch under a SentencePreference. Each stage relies on the one before, so the
 * tests run in that order, and a failure in splitting usually shows again further down. Nearly all
 * tests are tables of cases, with the line or a legend printed on failure to identify the row.
 */
#include "gps/nmea_sentence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gps/nmea_epoch.hpp"

namespace morb {
namespace {

// Turns the outcome into text so that a failed comparison prints words rather than a bare number.
// There is no default label, so a compiler that warns about unhandled enumerators can point out a
// new one that lacks its case here.
const char* check_name(SentenceCheck c) {
  switch (c) {
    case SentenceCheck::kGood: return "good";
    case SentenceCheck::kUnchecked: return "unchecked";
    case SentenceCheck::kBadChecksum: return "bad checksum";
    case SentenceCheck::kProprietary: return "proprietary";
    case SentenceCheck::kNotSentence: return "not a sentence";
  }
  // Reached only by a value that is none of the enumerators above; it also gives every path a
  // return value.
  return "?";
}

// The checksum is the XOR of the characters between $ and *, written as exactly two hex digits in
// either case: *6, *600, *6G and a bare * all fail, while a line with no * at all is merely
// unchecked. An extra leading $ and trailing line ends, spaces or NULs do no harm. The row with
// NULs passes its length, 41 (36 characters, three spaces, two NULs), because a string built from
// a plain literal would end at the first NUL.
TEST(NmeaSplitSentence, ChecksumAddressAndFields) {
  const std::string rtk =  // 90 characters: longer than NMEA allows, as RTK receivers send them
      "$GNGGA,132819.60,4134.49795459,N,09345.03431408,W,2,10,0.9,278.161,M,-31.442,M,6.6,0133*6A";
  // Guards the row's purpose: if someone shortens the literal, it would no longer show that a line
  // above the usual limit of 82 characters is accepted.
  ASSERT_EQ(rtk.size(), 90u);
  const struct {
    std::string line;
    SentenceCheck check;
    std::string_view name, talker, type;
    // Counts the name as field 0, so $GPZDA with six values gives 7. A bad checksum leaves the
    // name but a count of 0, so no value of a damaged line can be used; a line refused only for
    // its address keeps its fields, as $GPZDAX,201530 with a count of 2 shows.
    size_t count;
    size_t probe;  // a field to look at
    std::string_view probed;
  } cases[] = {
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", SentenceCheck::kGood, "GPGGA", "GP",
       "GGA", 15, 14, ""},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", SentenceCheck::kGood, "GPRMC", "GP",
       "RMC", 12, 11, "W"},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a", SentenceCheck::kGood, "GPRMC", "GP",
       "RMC", 12, 11, "W"},  // lower-case hex
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B", SentenceCheck::kBadChecksum, "GPRMC",
       "", "", 0, 1, ""},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,E*6A", SentenceCheck::kBadChecksum, "GPRMC",
       "", "", 0, 1, ""},  // one letter changed
      {"$GPZDA,201530.00,04,07,2002,00,00*6", SentenceCheck::kBadChecksum, "GPZDA", "", "", 0, 1, ""},
      {"$GPZDA,201530.00,04,07,2002,00,00*600", SentenceCheck::kBadChecksum, "GPZDA", "", "", 0, 1, ""},
      {"$GPZDA,201530.00,04,07,2002,00,00*6G", SentenceCheck::kBadChecksum, "GPZDA", "", "", 0, 1, ""},
      {"$GPZDA,201530.00,04,07,2002,00,00*", SentenceCheck::kBadChecksum, "GPZDA", "", "", 0, 1, ""},
      {"$GPZDA,201530.00,04,07,2002,00,00", SentenceCheck::kUnchecked, "GPZDA", "GP", "ZDA", 7, 6, "00"},
      {"$GPZDA,201530.00,04,07,2002,00,00*60", SentenceCheck::kGood, "GPZDA", "GP", "ZDA", 7, 1, "201530.00"},
      {"$$GPZDA,201530.00,04,07,2002,00,00*60", SentenceCheck::kGood, "GPZDA", "GP", "ZDA", 7, 4, "2002"},
      {"$GPZDA,201530.00,04,07,2002,00,00*60\r\n", SentenceCheck::kGood, "GPZDA", "GP", "ZDA", 7, 6, "00"},
      {std::string("$GPZDA,201530.00,04,07,2002,00,00*60   \0\0", 41), SentenceCheck::kGood, "GPZDA", "GP", "ZDA",
       7, 6, "00"},
      {"$GPRMC,,V,,,,,,,,,,N*53", SentenceCheck::kGood, "GPRMC", "GP", "RMC", 13, 12, "N"},
      {rtk, SentenceCheck::kGood, "GNGGA", "GN", "GGA", 15, 14, "0133"},
      {"$PFEC,GPtps,101025222449,3,1,1", SentenceCheck::kProprietary, "PFEC", "", "", 6, 1, "GPtps"},
      {"$PGRME,15.0,M,45.0,M,25.0,M*1C", SentenceCheck::kProprietary, "PGRME", "", "", 7, 1, "15.0"},
      {"$PGRME,15.0,M,45.0,M,25.0,M*1D", SentenceCheck::kBadChecksum, "PGRME", "", "", 0, 1, ""},
      {"GPZDA,201530.00,04,07,2002,00,00", SentenceCheck::kNotSentence, "", "", "", 0, 1, ""},
      {"", SentenceCheck::kNotSentence, "", "", "", 0, 1, ""},
      {"$", SentenceCheck::kNotSentence, "", "", "", 1, 0, ""},
      {"$GPzda,201530", SentenceCheck::kNotSentence, "GPzda", "", "", 2, 1, "201530"},
      {"$GPZDAX,201530", SentenceCheck::kNotSentence, "GPZDAX", "", "", 2, 1, "201530"},
      {"$GP1DA,201530", SentenceCheck::kNotSentence, "GP1DA", "", "", 2, 1, "201530"},
      {std::string(82, 'x'), SentenceCheck::kNotSentence, "", "", "", 0, 1, ""},
  };
  for (const auto& c : cases) {
    NmeaFields f;
    // STREQ compares the characters; EXPECT_EQ on two const char pointers would compare addresses,
    // which says nothing about the text.
    EXPECT_STREQ(check_name(split_sentence(c.line, f)), check_name(c.check)) << c.line;
    EXPECT_EQ(f.name, c.name) << c.line;
    EXPECT_EQ(f.talker, c.talker) << c.line;
    EXPECT_EQ(f.type, c.type) << c.line;
    EXPECT_EQ(f.count, c.count) << c.line;
    // For rows with a count of 0 the probe is 1, beyond the end, so this also shows that asking
    // for a field that is not there yields empty text.
    EXPECT_EQ(f.at(c.probe), c.probed) << c.line;
    EXPECT_EQ(f.at(f.count), "") << c.line;  // past the last field: nothing
  }
}

TEST(NmeaSplitSentence, KeepsTheFirstFieldsOfAVeryLongSentence) {
  // The name takes slot 0 and the loop adds fields 1 to kNmeaMaxFields + 9, ten more than fit.
  // Each field holds its own index as text, so a field kept in the wrong slot would show at once.
  std::string line = "$GPGSV";
  for (size_t i = 1; i < kNmeaMaxFields + 10; ++i) line += "," + std::to_string(i);
  NmeaFields f;
  EXPECT_EQ(split_sentence(line, f), SentenceCheck::kUnchecked);
  EXPECT_EQ(f.count, kNmeaMaxFields);
  EXPECT_EQ(f.at(kNmeaMaxFields - 1), std::to_string(kNmeaMaxFields - 1));  // the field alone, not the rest

  // Commas only: every field empty, none past the last kept.
  line = "$GPGGA" + std::string(76, ',');
  // Uses the same f again, which still holds the numbers of the first split; empty fields here
  // also show that nothing of an earlier line lingers. The 76 commas make 77 fields with the name,
  // so the expected count holds only while kNmeaMaxFields is at most 77.
  EXPECT_EQ(split_sentence(line, f), SentenceCheck::kUnchecked);
  EXPECT_EQ(f.count, kNmeaMaxFields);
  for (size_t i = 1; i < f.count; ++i) EXPECT_EQ(f.at(i), "") << i;
}

// The whole part must be exactly six digits, and 123519 gives 12 * 3600 + 35 * 60 + 19 = 45319.
// The fraction is cut at six places, not rounded: 235959.99999999 gives 999999, since rounding up
// would make a million micros and break the range. Second 60 is accepted, so the result can reach
// 86400, one more than the last second of an ordinary day; minute 60, second 61 and hour 24 are
// refused.
TEST(NmeaTimeOfDay, WholeSecondsAndTheFraction) {
  const struct {
    std::string_view text;
    bool read;
    int32_t second_of_day, micros;
  } cases[] = {
      {"123519", true, 45319, 0},
      {"123519.5", true, 45319, 500000},
      {"123519.25", true, 45319, 250000},
      {"123519.000", true, 45319, 0},
      {"081411.", true, 29651, 0},
      {"000000.0000000", true, 0, 0},
      {"235959.999999", true, 86399, 999999},
      {"235959.99999999", true, 86399, 999999},  // beyond the microsecond: dropped
      {"235960", true, 86400, 0},                // a leap second
      {"240000", false, 0, 0},
      {"126019", false, 0, 0},
      {"123561", false, 0, 0},
      {"12351", false, 0, 0},
      {"1235190", false, 0, 0},
      {"12351.9", false, 0, 0},
      {"-12345", false, 0, 0},
      {"+12345", false, 0, 0},
      {" 23519", false, 0, 0},
      {"12a519", false, 0, 0},
      {"123519.5x", false, 0, 0},
      {"123519.-5", false, 0, 0},
      {".5", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    // No row expects a negative value, so a result left unwritten on a successful read shows as
    // -1.
    int32_t second = -1, micros = -1;
    EXPECT_EQ(read_time_of_day(c.text, second, micros), c.read) << c.text;
    // What the outputs hold after a refusal is not checked, so callers should not rely on it.
    if (!c.read) continue;
    EXPECT_EQ(second, c.second_of_day) << c.text;
    EXPECT_EQ(micros, c.micros) << c.text;
  }
}

// The line split and read; the test's lines are all sentences.
NmeaReading reading_of(std::string_view line) {
  NmeaFields f;
  const SentenceCheck check = split_sentence(line, f);
  // An EXPECT rather than an ASSERT, because gtest's fatal assertions return without a value and
  // so do not compile in a function that returns one. Unchecked lines are allowed so that table
  // rows can be edited without working out a new checksum.
  EXPECT_TRUE(check == SentenceCheck::kGood || check == SentenceCheck::kUnchecked) << line;
  return read_sentence_fields(f);
}

bool same_date(const NmeaDate& d, int year, int month, int day) {
  return d.year == year && d.month == month && d.day == day;
}

// The date a row expects; year, month and day count only when has_date is set.
struct DateExpect {
  bool has_date;
  int16_t year, month, day;
};
// For rows that expect no date. Its zeros are never compared, since the checks look at has_date
// first.
constexpr DateExpect kUndated{false, 0, 0, 0};

// Compares whether there is a date, and its numbers only if one is expected. The legend is the
// caller's text for the row, needed because a failure is reported at these lines and not at the
// row.
void expect_date(const NmeaReading& r, const DateExpect& d, std::string_view legend) {
  EXPECT_EQ(r.has_date, d.has_date) << legend;
  if (d.has_date) {
    EXPECT_TRUE(same_date(r.date, d.year, d.month, d.day))
        << legend << ": " << r.date.year << "-" << r.date.month << "-" << r.date.day;
  }
}

// The fix needs a capital A in field 2 and, where field 12 is filled, one of A, D, F, R or P
// there; either one can veto it, so status V with mode A gives no fix. A readable date is kept
// even with status V. A missing or impossible date makes the sentence unreadable only when it
// claims a fix, so a receiver still searching, with everything empty, is not reported as faulty.
TEST(NmeaReadSentence, RmcStatusModeAndDate) {
  const struct {
    const char* line;
    FixSays fix;
    DateExpect date;
    bool unreadable;
  } cases[] = {
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", FixSays::kUsable,
       {true, 1994, 3, 23}, false},
      {"$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", FixSays::kNone, {true, 1994, 3, 23}, false},
      {"$GPRMC,123519,a,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", FixSays::kNone, {true, 1994, 3, 23}, false},
      {"$GPRMC,123519,,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", FixSays::kNone, {true, 1994, 3, 23}, false},
      // The mode indicator of newer receivers: satellite fixes are usable.
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,A", FixSays::kUsable, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,D", FixSays::kUsable, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,F", FixSays::kUsable, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,R", FixSays::kUsable, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,P", FixSays::kUsable, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,N", FixSays::kNone, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,E", FixSays::kNone, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,M", FixSays::kNone, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,S", FixSays::kNone, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,V,4807.038,N,01131.000,E,0.012,,230394,,,A", FixSays::kNone, {true, 1994, 3, 23}, false},
      // The navigational status (field 13) says nothing of the fix: many always send V.
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,A,V", FixSays::kUsable, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,D,S", FixSays::kUsable, {true, 1994, 3, 23}, false},
      {"$GNRMC,123519.00,A,4807.038,N,01131.000,E,0.012,,230394,,,N,V", FixSays::kNone, {true, 1994, 3, 23}, false},
      // Two-digit years: 80 to 99 are 19xx, the rest 20xx.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230379,003.1,W", FixSays::kUsable,
       {true, 2079, 3, 23}, false},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230380,003.1,W", FixSays::kUsable,
       {true, 1980, 3, 23}, false},
      {"$GPRMC,235959.6,A,4807.038,N,01131.000,E,022.4,084.4,311299,003.1,W", FixSays::kUsable,
       {true, 1999, 12, 31}, false},
      {"$GPRMC,000231.42,A,4807.038,N,01131.000,E,0.16,212.28,010100,,,A", FixSays::kUsable, {true, 2000, 1, 1}, false},
      // A receiver at rest leaves speed and course empty.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,003.1,W", FixSays::kUsable, {true, 1994, 3, 23}, false},
      // A fix without a date that can be read: the sentence is unreadable; without
      // a fix the date is not wanted.
      {"$GPRMC,000231.099,A,4829.0005,N,00022.0015,E,0.15,212.28,2208-1,,,A", FixSays::kUsable, kUndated, true},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,2303", FixSays::kUsable, kUndated, true},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,,003.1,W", FixSays::kUsable, kUndated, true},
      // A date no calendar has (month 13, day 99; day 0) is no date.
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,991399,003.1,W", FixSays::kUsable, kUndated, true},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,000194,003.1,W", FixSays::kUsable, kUndated, true},
      {"$GPRMC,123519,V,,,,,,,,,,N", FixSays::kNone, kUndated, false},
  };
  for (const auto& c : cases) {
    const NmeaReading r = reading_of(c.line);
    // Holds for the unreadable rows too: a bad date does not take away a time that was read.
    EXPECT_TRUE(r.has_time) << c.line;
    EXPECT_EQ(r.fix, c.fix) << c.line;
    // RMC carries no quality number, so a usable fix counts as 1 and none as 0, which lets it
    // stand beside GGA's quality.
    EXPECT_EQ(r.quality, c.fix == FixSays::kUsable ? 1 : 0) << c.line;
    expect_date(r, c.date, c.line);
    EXPECT_EQ(r.unreadable, c.unreadable) << c.line;
    EXPECT_FALSE(r.has_satellites) << c.line;
  }
}

// Qualities 1 to 5 are usable and kept as sent. Any other value, such as 6, 8, an empty field or
// X, reads as 0 and not as the number sent, so a quality above 0 goes with a usable fix. The
// satellite count is read apart from the fix: a bad one (x8, or 1000) is dropped and the fix
// stands, and a good one is kept even with quality 0.
TEST(NmeaReadSentence, GgaQualityAndSatellites) {
  const struct {
    std::string quality, satellites;
    FixSays fix;
    int16_t read_quality;
    bool has_satellites;
  } cases[] = {
      {"0", "08", FixSays::kNone, 0, true},   {"1", "08", FixSays::kUsable, 1, true},
      {"2", "08", FixSays::kUsable, 2, true}, {"3", "08", FixSays::kUsable, 3, true},
      {"4", "12", FixSays::kUsable, 4, true}, {"5", "12", FixSays::kUsable, 5, true},
      {"6", "08", FixSays::kNone, 0, true},   {"7", "08", FixSays::kNone, 0, true},
      {"8", "08", FixSays::kNone, 0, true},   {"", "08", FixSays::kNone, 0, true},
      {"X", "08", FixSays::kNone, 0, true},   {"-1", "08", FixSays::kNone, 0, true},
      {"1", "", FixSays::kUsable, 1, false},  {"1", "x8", FixSays::kUsable, 1, false},
      {"1", "1000", FixSays::kUsable, 1, false},
  };
  for (const auto& c : cases) {
    const std::string line =
        "$GPGGA,123519,4807.038,N,01131.000,E," + c.quality + "," + c.satellites + ",0.9,545.4,M,46.9,M,,";
    const NmeaReading r = reading_of(line);
    EXPECT_TRUE(r.has_time) << line;
    EXPECT_EQ(r.second_of_day, 45319) << line;
    EXPECT_EQ(r.fix, c.fix) << line;
    EXPECT_EQ(r.quality, c.read_quality) << line;
    EXPECT_EQ(r.has_satellites, c.has_satellites) << line;
    // The guard is needed because stoi throws on the empty text and on x8. It reads base 10 by
    // default, so 08 is eight and not a faulty octal number.
    if (c.has_satellites) {
      EXPECT_EQ(r.satellites, std::stoi(c.satellites)) << line;
    }
    EXPECT_FALSE(r.has_date) << line;
    EXPECT_FALSE(r.unreadable) << line;
  }
}

// The mode holds one letter for each satellite system, and a single usable letter is enough: NNA
// is a fix although two systems have none. EEN and MS are not, as estimated, manual and simulated
// positions do not count.
TEST(NmeaReadSentence, GnsModeOfEachSatelliteSystem) {
  const struct {
    const char* mode;
    FixSays fix;
  } cases[] = {
      {"AAN", FixSays::kUsable}, {"NNA", FixSays::kUsable}, {"DN", FixSays::kUsable},  {"RNNN", FixSays::kUsable},
      {"NNN", FixSays::kNone},   {"EEN", FixSays::kNone},   {"MS", FixSays::kNone},    {"", FixSays::kNone},
  };
  for (const auto& c : cases) {
    const std::string line = std::string("$GNGNS,123519.00,4807.038,N,01131.000,E,") + c.mode + ",12,0.9,545.4,46.9,,";
    const NmeaReading r = reading_of(line);
    EXPECT_TRUE(r.has_time) << line;
    EXPECT_EQ(r.fix, c.fix) << line;
    EXPECT_EQ(r.quality, c.fix == FixSays::kUsable ? 1 : 0) << line;
    // The count is expected for the rows without a fix as well; satellites are read whatever the
    // mode says.
    EXPECT_TRUE(r.has_satellites) << line;
    EXPECT_EQ(r.satellites, 12) << line;
    EXPECT_TRUE(r.has_position) << line;
  }
}

// ZDA sends day, month, year in that order, so 04,07,2002 is 4 July. The year needs four digits
// and a sign is refused. Its date is what the sentence is for, so a missing or impossible one
// makes it unreadable, unlike an RMC without a fix.
TEST(NmeaReadSentence, ZdaDate) {
  const struct {
    const char* line;
    DateExpect date;
    bool unreadable;
  } cases[] = {
      {"$GPZDA,201530.00,04,07,2002,00,00*60", {true, 2002, 7, 4}, false},
      {"$GPZDA,201530.000,26,05,2014,,", {true, 2014, 5, 26}, false},  // the zone fields empty
      {"$GPZDA,201530,25,10,2010,+00,00", {true, 2010, 10, 25}, false},
      {"$GPZDA,201530,04,07", kUndated, true},
      {"$GPZDA,201530,,,,00,00", kUndated, true},  // a time with an empty date
      {"$GPZDA,201530,32,07,2002,00,00", kUndated, true},
      {"$GPZDA,201530,00,07,2002,00,00", kUndated, true},
      {"$GPZDA,201530,04,13,2002,00,00", kUndated, true},
      {"$GPZDA,201530,04,00,2002,00,00", kUndated, true},
      {"$GPZDA,201530,04,07,02,00,00", kUndated, true},  // a two-digit year
      {"$GPZDA,201530,+4,07,2002,00,00", kUndated, true},
  };
  for (const auto& c : cases) {
    const NmeaReading r = reading_of(c.line);
    EXPECT_TRUE(r.has_time) << c.line;
    EXPECT_EQ(r.second_of_day, 72930) << c.line;
    // kNothing differs from kNone: ZDA neither claims nor denies a fix, so it must not count
    // against one that another sentence gives.
    EXPECT_EQ(r.fix, FixSays::kNothing) << c.line;
    expect_date(r, c.date, c.line);
    EXPECT_EQ(r.unreadable, c.unreadable) << c.line;
  }
}

// A reading without a time cannot be placed in any second, so its fix, date, position and
// satellites are all withheld, even where the rest of the line is sound. The unreadable flag parts
// the two reasons: an empty time field is ordinary for a receiver still starting, whereas 12351,
// one digit short, is a fault.
TEST(NmeaReadSentence, WithoutATimeASentenceSaysNothing) {
  const struct {
    const char* line;
    bool unreadable;  // a time field that is there but cannot be read
  } cases[] = {
      {"$GPRMC,,V,,,,,,,,,,N*53", false},
      {"$GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", false},
      {"$GPGGA,,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false},
      {"$GPZDA,,04,07,2002,00,00", false},
      {"$GPZDA,,,,,,", false},
      {"$GPGLL,4807.038,N,01131.000,E,,V,N", false},
      {"$GPRMC,12351,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", true},
      {"$GPGGA,9999.9e30,4807.038,N,01131.000,E,1,08", true},
      {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00", false},  // no time in its type
      {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", false},
  };
  for (const auto& c : cases) {
    const NmeaReading r = reading_of(c.line);
    EXPECT_FALSE(r.has_time) << c.line;
    EXPECT_EQ(r.fix, FixSays::kNothing) << c.line;
    EXPECT_FALSE(r.has_date) << c.line;
    EXPECT_FALSE(r.has_position) << c.line;
    EXPECT_FALSE(r.has_satellites) << c.line;
    EXPECT_EQ(r.unreadable, c.unreadable) << c.line;
  }
  // GLL's time stands after its position.
  const NmeaReading gll = reading_of("$GPGLL,4916.45,N,12311.12,W,225444,A,A");
  // The time is field 5 here, after the four position fields; 22 * 3600 + 54 * 60 + 44 = 82484.
  // The A that follows it is not taken as a fix.
  EXPECT_TRUE(gll.has_time);
  EXPECT_EQ(gll.second_of_day, 82484);
  EXPECT_EQ(gll.fix, FixSays::kNothing);
}

// The last two digits before the point begin the minutes and those before them are degrees:
// 4807.038 is 48 degrees 7.038 minutes, or 48 + 7.038 / 60 = 48.1173. Degrees and minutes stay
// positive beside their letter; only the decimal latitude and longitude turn negative for S and W.
// All four fields must be readable, with capital letters and plain digits, and anything past 90 or
// 180 degrees is refused, so half a position never passes.
TEST(NmeaReadSentence, PositionInDegreesAndMinutes) {
  const struct {
    std::string position;  // the four fields of GGA and GNS
    bool read;
    struct {
      int16_t lat_degrees;
      float lat_minutes;
      char lat_letter;
      int16_t lon_degrees;
      float lon_minutes;
      char lon_letter;
      float latitude, longitude;
    } e;
  } cases[] = {
      {"4807.038,N,01131.000,E", true, {48, 7.038f, 'N', 11, 31.0f, 'E', 48.1173f, 11.516667f}},
      {"3349.0337,S,01843.9282,W", true, {33, 49.0337f, 'S', 18, 43.9282f, 'W', -33.817228f, -18.732137f}},
      {"0000.500,N,00000.000,E", true, {0, 0.5f, 'N', 0, 0.0f, 'E', 0.0083333f, 0.0f}},  // half a minute
      {"4134.49795459,N,09345.03431408,W", true, {41, 34.497955f, 'N', 93, 45.034314f, 'W', 41.574966f, -93.750572f}},
      {"8959.999,S,17959.999,E", true, {89, 59.999f, 'S', 179, 59.999f, 'E', -89.999983f, 179.999983f}},
      {",,,", false, {}},
      {"4807.038,,01131.000,E", false, {}},
      {"4807.038,N,01131.000,", false, {}},
      {"4807.038,n,01131.000,E", false, {}},
      {"4807.038,NS,01131.000,E", false, {}},
      {"4807.038,N,,E", false, {}},
      {"48O7.038,N,01131.000,E", false, {}},
      {"4807.038e0,N,01131.000,E", false, {}},
      {"9000.001,N,01131.000,E", false, {}},
      {"4807.038,N,18000.001,E", false, {}},
  };
  for (const auto& c : cases) {
    // GGA and GNS both hold the position in fields 2 to 5, so one table serves both. For GNS the 1
    // that follows falls in the mode field, where it is no known mode; the position is expected
    // all the same.
    for (const char* type : {"GPGGA", "GNGNS"}) {
      const std::string line = std::string("$") + type + ",123519," + c.position + ",1,08,0.9,545.4,M,46.9,M,,";
      const NmeaReading r = reading_of(line);
      ASSERT_TRUE(r.has_time) << line;
      EXPECT_EQ(r.has_position, c.read) << line;
      // Refused rows have an empty expected place, so there is nothing further to compare.
      if (!c.read) continue;
      const PositionWork& p = r.position;
      // A 32-bit real of dddmm.mmmmmmmm keeps minutes to within 1e-3.
      EXPECT_EQ(p.lat_degrees, c.e.lat_degrees) << line;
      EXPECT_NEAR(p.lat_minutes, c.e.lat_minutes, 1e-3) << line;
      EXPECT_EQ(p.lat_letter, c.e.lat_letter) << line;
      EXPECT_EQ(p.lon_degrees, c.e.lon_degrees) << line;
      EXPECT_NEAR(p.lon_minutes, c.e.lon_minutes, 1e-3) << line;
      EXPECT_EQ(p.lon_letter, c.e.lon_letter) << line;
      // Follows from the tolerance on minutes: 1e-3 minutes is about 1.7e-5 degrees, just under
      // the 2e-5 allowed here.
      EXPECT_NEAR(p.latitude, c.e.latitude, 2e-5) << line;
      EXPECT_NEAR(p.longitude, c.e.longitude, 2e-5) << line;
    }
  }
  // RMC's position stands after its status.
  const NmeaReading rmc = reading_of("$GPRMC,123519,A,3349.0337,S,01843.9282,W,022.4,084.4,230394,003.1,W");
  // Fatal, because the position is meaningless to compare if it was not read.
  ASSERT_TRUE(rmc.has_position);
  EXPECT_NEAR(rmc.position.latitude, -33.817228f, 2e-5);
  EXPECT_NEAR(rmc.position.longitude, -18.732137f, 2e-5);
}

// Lines of one second, all at 12:35:19.
const char* const kRmcA = "$GPRMC,123519.20,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
// Has the place and date of kRmcA but denies the fix, so tests that use it show whether the
// status, and not mere presence, decides.
const char* const kRmcV = "$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
// Claims a fix and gives a date but leaves the position empty, so the place has to come from
// another sentence or be lacking.
const char* const kRmcUnplaced = "$GPRMC,123519,A,,,,,,,230394,,";
const char* const kGga1 = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
const char* const kGga0 = "$GPGGA,123519,,,,,0,00,,,M,,M,,";
// Differs from the other lines in fraction (.70), place (south and west), quality (2) and
// satellites (7 against 8 in kGga1 and 12 in kGnsAan), so a judged value shows which sentence it
// came from.
const char* const kGga2 = "$GNGGA,123519.70,3349.0337,S,01843.9282,W,2,07,02.31,000115.4,M,0033.3,M,,";
const char* const kGnsAan = "$GNGNS,123519,5541.1955,N,03737.2872,E,AAN,12,0.9,545.4,46.9,,";
const char* const kGnsNnn = "$GNGNS,123519,,,,,NNN,00,,,,,";
const char* const kZda23 = "$GPZDA,123519,23,03,1994,00,00";
// One day later than every other date in this set, for the case where RMC and ZDA contradict each
// other.
const char* const kZda24 = "$GPZDA,123519,24,03,1994,00,00";
// Its time reads but its date does not, so it joins the second without being able to date it.
const char* const kZdaUndated = "$GPZDA,123519,,,,00,00";
const char* const kGll = "$GPGLL,4807.038,N,01131.000,E,123519,A,A";

// Builds the epoch of one second by adding the lines in the order given. That order matters to
// callers: of two RMC sentences in a second the first one counts.
Epoch epoch_of(const std::vector<const char*>& lines) {
  Epoch e;
  for (std::string_view line : lines) {
    NmeaFields f;
    split_sentence(line, f);
    const NmeaReading r = read_sentence_fields(f);
    // A line without a time would not belong to any second, so this catches a test line that was
    // mistyped.
    EXPECT_TRUE(r.has_time) << line;
    e.add(f, r, 0, line.size());
  }
  return e;
}

// The flags in order: RMC rather than GGA is named for the fix, ZDA is named for the date, and a
// date is required. They are set by position, so reordering the members of SentencePreference
// would change these constants without a compile error.
constexpr SentencePreference kGgaNamed{false, false, true};
constexpr SentencePreference kRmcNamed{true, false, true};
constexpr SentencePreference kGgaZdaNamed{false, true, true};
constexpr SentencePreference kGgaUndated{false, false, false};

// These three texts are compared word for word with what judge_epoch gives, so a change of wording
// there must be made here too.
const char* const kNoUsableFix = "PC clock not set: the receiver has no usable fix.";
const char* const kNoFix = "PC clock not set: no RMC, GGA or GNS sentence gives the fix.";
const char* const kNoDate = "PC clock not set: no RMC or ZDA sentence gives the date.";

// The named sentence decides the fix if it was sent, for better or worse: with GGA named, its
// quality 0 refuses the second although RMC says A. Only when it is absent does another sentence
// stand in. The date may come from a different sentence than the fix, and two dates that
// contradict each other refuse the second rather than let one win.
TEST(NmeaJudgeEpoch, FixFromTheNamedSentenceAndTheDate) {
  const struct {
    const char* legend;
    std::vector<const char*> lines;
    SentencePreference preference;
    // The sentence that gave the fix comes first, then the one that gave the date, as in GNGGA
    // GPRMC. If one sentence gave both, it is named once.
    std::string used;  // empty: not usable
    std::vector<std::string> why;
    int16_t quality;
    DateExpect date;
  } cases[] = {
      {"GGA named: its quality 0 outweighs RMC's A", {kRmcA, kGga0}, kGgaNamed, "", {kNoUsableFix}, 0, kUndated},
      {"RMC named: its A outweighs GGA's 0", {kGga0, kRmcA}, kRmcNamed, "GPRMC", {}, 1, {true, 1994, 3, 23}},
      {"RMC named: its V outweighs GGA's 2", {kRmcV, kGga2}, kRmcNamed, "", {kNoUsableFix}, 0, kUndated},
      {"GGA named and usable, RMC V: GGA's fix, RMC's date", {kRmcV, kGga2}, kGgaNamed, "GNGGA GPRMC", {}, 2,
       {true, 1994, 3, 23}},
      {"the named sentence not sent: another's fix", {kRmcA}, kGgaNamed, "GPRMC", {}, 1, {true, 1994, 3, 23}},
      {"the first RMC of a second counts", {kRmcV, kRmcA}, kRmcNamed, "", {kNoUsableFix}, 0, kUndated},
      {"ZDA named: its date", {kGga1, kRmcA, kZda23}, kGgaZdaNamed, "GPGGA GPZDA", {}, 1, {true, 1994, 3, 23}},
      {"ZDA not named: RMC's date", {kGga1, kZda23, kRmcA}, kGgaNamed, "GPGGA GPRMC", {}, 1, {true, 1994, 3, 23}},
      {"ZDA the only date", {kGga1, kZda23}, kGgaNamed, "GPGGA GPZDA", {}, 1, {true, 1994, 3, 23}},
      {"RMC and ZDA disagree",
       {kGga1, kRmcA, kZda24},
       kGgaZdaNamed,
       "",
       {"PC clock not set: the RMC and ZDA dates of one second disagree.", "RMC 1994-03-23  ZDA 1994-03-24"},
       0,
       kUndated},
      {"no fix sentence", {kZda23, kGll}, kGgaZdaNamed, "", {kNoFix}, 0, kUndated},
      {"no date where needed", {kGga1}, kGgaNamed, "", {kNoDate}, 0, kUndated},
      {"ZDA without its date", {kGga1, kZdaUndated}, kGgaZdaNamed, "", {kNoDate}, 0, kUndated},
      {"a time of day alone where no date is needed", {kGga1}, kGgaUndated, "GPGGA", {}, 1, kUndated},
      {"GNS with one system's fix", {kGnsAan}, kGgaUndated, "GNGNS", {}, 1, kUndated},
      {"GNS with no system's fix", {kGnsNnn}, kGgaUndated, "", {kNoUsableFix}, 0, kUndated},
  };
  for (const auto& c : cases) {
    const EpochJudgement j = judge_epoch(epoch_of(c.lines), c.preference);
    EXPECT_EQ(j.usable, !c.used.empty()) << c.legend;
    EXPECT_EQ(j.used, c.used) << c.legend;
    EXPECT_EQ(j.why, c.why) << c.legend;
    // For a refused second the row's quality and date are only fillers, so the comparison ends
    // with the reasons.
    if (!j.usable) continue;
    EXPECT_EQ(j.quality, c.quality) << c.legend;
    EXPECT_EQ(j.dated, c.date.has_date) << c.legend;
    if (c.date.has_date) {
      EXPECT_TRUE(same_date(j.date, c.date.year, c.date.month, c.date.day)) << c.legend;
    }
  }
}

// Shows that fix, place and satellites may come from different sentences. With RMC named, kRmcA
// and kGga2 give RMC's latitude 48.1173 but GGA's 7 satellites, as RMC sends no count. The fix
// sentence's own place goes first, and another's is used only if it has none; GGA's count goes
// before that of GNS even when GNS was sent first.
TEST(NmeaJudgeEpoch, TimeSatellitesAndPosition) {
  const struct {
    const char* legend;
    std::vector<const char*> lines;
    SentencePreference preference;
    int32_t micros;  // of the first sentence
    int16_t satellites;  // -1: none
    float latitude;      // 0: no position
  } cases[] = {
      {"RMC's fix and place, GGA's satellites", {kRmcA, kGga2}, kRmcNamed, 200000, 7, 48.1173f},
      {"GGA's fix, place and satellites", {kGga2, kRmcA}, kGgaNamed, 700000, 7, -33.817228f},
      {"the fix without a place: another's", {kRmcUnplaced, kGga1}, kRmcNamed, 0, 8, 48.1173f},
      {"GGA's satellites before GNS's", {kGnsAan, kGga1}, kGgaUndated, 0, 8, 48.1173f},
      {"GNS's satellites where GGA sends none", {kRmcA, kGnsAan}, kRmcNamed, 200000, 12, 48.1173f},
      {"no satellites, no place", {kRmcUnplaced, kZda23}, kRmcNamed, 0, -1, 0.0f},
  };
  for (const auto& c : cases) {
    const EpochJudgement j = judge_epoch(epoch_of(c.lines), c.preference);
    // Fatal, since the values below mean nothing for a second that was refused; the rows after a
    // failing one are then not run.
    ASSERT_TRUE(j.usable) << c.legend;
    EXPECT_EQ(j.second_of_day, 45319) << c.legend;
    EXPECT_EQ(j.micros, c.micros) << c.legend;
    EXPECT_EQ(j.has_satellites, c.satellites >= 0) << c.legend;
    if (c.satellites >= 0) {
      EXPECT_EQ(j.satellites, c.satellites) << c.legend;
    }
    // Comparing a float exactly with zero is sound here because the row's literal is stored
    // unchanged. A row placed on the equator would be taken for one without a position, so new
    // rows need another latitude.
    EXPECT_EQ(j.has_position, c.latitude != 0.0f) << c.legend;
    if (c.latitude != 0.0f) {
      EXPECT_NEAR(j.position.latitude, c.latitude, 2e-5) << c.legend;
    }
  }
}

}  // namespace
}  // namespace morb
