#pragma once
// One NMEA 0183 line as a receiver sends it, checked and split into its fields,
// and what a time-bearing sentence (RMC, GGA, GNS, GLL, ZDA) says: its time of
// day, date, fix and position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/position.hpp"

namespace morb {

// Fields kept of one sentence; a longer sentence keeps its first ones.
constexpr size_t kNmeaMaxFields = 32;

enum class SentenceCheck {
  kGood,         // a checksum that matches
  kUnchecked,    // no checksum: taken as it is (some timing receivers send none)
  kBadChecksum,  // line noise: never used
  kProprietary,  // a maker's own sentence ("$P..."): not read
  kNotSentence,  // no "$", no talker and type
};

struct NmeaFields {
  std::string_view talker;  // "GP", "GN", "GL", ...
  std::string_view type;    // "RMC", "GGA", ...
  std::string_view name;    // talker and type: "GNRMC" (or the address as it stands)
  std::array<std::string_view, kNmeaMaxFields> field{};  // field[1] is the first after the address
  size_t count = 0;                                      // fields present, the address as field 0
  std::string_view at(size_t i) const { return i < count ? field[i] : std::string_view(); }
};

// Checks and splits line (its line end and trailing blanks are ignored; a doubled
// "$$" start counts as one "$"). The checksum covers what lies between "$" and "*".
SentenceCheck split_sentence(std::string_view line, NmeaFields& out);

// A sentence's own judgement of the fix it reports.
enum class FixSays { kNothing, kUsable, kNone };

struct NmeaDate {
  int16_t year = 0;  // four digits
  int16_t month = 0;  // 1 to 12
  int16_t day = 0;
};

// What one time-bearing sentence says.
struct NmeaReading {
  bool has_time = false;
  int32_t second_of_day = 0;  // whole seconds
  int32_t micros = 0;         // the fraction of the time field
  bool has_date = false;
  NmeaDate date;
  FixSays fix = FixSays::kNothing;
  int16_t quality = 0;  // what the fix counts as: the GGA quality, 1 for RMC and GNS
  bool has_satellites = false;
  int16_t satellites = 0;
  bool has_position = false;
  PositionWork position;
  // A field the sentence must have (its time, ZDA's date, RMC's date) that could
  // not be read.
  bool unreadable = false;
};

// The sentence's time, date, fix and position. A type that carries no time gives
// has_time false.
NmeaReading read_sentence_fields(const NmeaFields& s);

// "hhmmss" with an optional fraction: whole seconds of the day and microseconds.
bool read_time_of_day(std::string_view text, int32_t& second_of_day, int32_t& micros);

}  // namespace morb
