// The NMEA reader over logs recorded from real receivers: every line passes
// through it soundly (the fuzz entry's checks, line by line and as a stream of
// epochs); where the log's decoded output (its .chk: gpsd's JSON reports), its
// header or a neighbouring sentence gives the true time and position, the values
// read agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/nmea_sentence_fuzz_entry.hpp"
#include "base/clock_convert.hpp"
#include "support/gps_logs.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines_of(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_all(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A line split and read; has_time false for all that is not a readable sentence.
struct Read {
  NmeaFields fields;
  NmeaReading reading;
};

Read read_line(std::string_view line) {
  Read r;
  const SentenceCheck check = split_sentence(line, r.fields);
  if (check == SentenceCheck::kGood || check == SentenceCheck::kUnchecked) r.reading = read_sentence_fields(r.fields);
  return r;
}

int32_t seconds_of(const NmeaDate& d) {
  BrokenDownTime t{0, 0, 0, d.day, int16_t(d.month - 1), int16_t(d.year - 1900), 0, 0, 0};
  return utc_to_seconds(t, 0);
}

// What the log's decoded output says at one moment.
struct Truth {
  std::optional<double> time;  // seconds since 1970, with fraction
  std::optional<double> lat, lon;
};

std::optional<double> json_number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return std::nullopt;
  return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

std::vector<Truth> decoded_fixes(const fs::path& chk) {
  std::vector<Truth> truths;
  for (const std::string& line : lines_of(chk)) {
    if (line.find("\"class\":\"TPV\"") == std::string::npos) continue;
    Truth truth{std::nullopt, json_number(line, "lat"), json_number(line, "lon")};
    const size_t at = line.find("\"time\":\"");
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (at != std::string::npos &&
        std::sscanf(line.c_str() + at + 8, "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s) == 6)
      truth.time = seconds_of({int16_t(y), int16_t(mo), int16_t(d)}) + (h * 60 + mi) * 60 + s;
    if (truth.time || (truth.lat && truth.lon)) truths.push_back(truth);
  }
  return truths;
}

// Outcome of comparing the sentences read with the decoded output.
struct Tally {
  int time_matched = 0, position_matched = 0;
  std::vector<std::string> time_unmatched, position_contradicted;
};

// 1e-4 degrees (about 11 m): far below any fault of the reading (a minute is
// 0.017 degrees), above the few metres by which a moving ship's RMC and GGA of
// the same second differ (the decoded output keeps only one of them).
constexpr double kSamePlace = 1e-4;
// The decoded times are given to the millisecond.
constexpr double kSameTime = 0.0015;

// Compares a time read (seconds; of the day only when day_only) with the decoded
// fixes of that moment, and a position read with their positions.
void compare(const std::vector<Truth>& truths, const std::string& line, double when, bool day_only,
             const PositionWork* p, Tally& tally) {
  bool timed = false, time_seen = false, position_seen = false, position_agrees = false;
  for (const Truth& t : truths) {
    timed |= t.time.has_value();
    if (!t.time) continue;
    const double truth_time = day_only ? std::fmod(*t.time, 86400.0) : *t.time;
    if (std::fabs(truth_time - when) > kSameTime) continue;
    time_seen = true;
    if (!p || !t.lat) continue;
    position_seen = true;
    position_agrees |= std::fabs(*t.lat - p->latitude) < kSamePlace && std::fabs(*t.lon - p->longitude) < kSamePlace;
  }
  if (timed) {
    if (time_seen) {
      ++tally.time_matched;
    } else {
      tally.time_unmatched.push_back(line);
    }
  }
  if (position_seen) {
    if (position_agrees) {
      ++tally.position_matched;
    } else {
      tally.position_contradicted.push_back(line);
    }
  }
}

TEST(NmeaReceiverLogs, EveryLineReadsSoundlyAndAgreesWithTheDecodedFixes) {
  ASSERT_TRUE(fs::is_directory(test::gps_logs())) << test::gps_logs();
  int logs = 0;
  for (const auto& entry : fs::directory_iterator(test::gps_logs())) {
    if (entry.path().extension() != ".log") continue;
    ++logs;
    const std::string name = entry.path().filename();
    const std::string bytes = read_all(entry.path());
    EXPECT_EQ(fuzz::nmea_sentence_check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "") << name;
    const std::vector<Truth> truths = decoded_fixes(entry.path().string() + ".chk");
    Tally tally;
    int lines = 0, timed = 0;
    for (const std::string& line : lines_of(entry.path())) {
      if (line.empty() || line[0] == '#') continue;
      ++lines;
      ASSERT_EQ(fuzz::nmea_line_check(line), "") << name << ": " << line;
      const Read r = read_line(line);
      const NmeaReading& s = r.reading;
      if (!s.has_time) continue;
      ++timed;
      // A sentence that reports no fix has a time the decoder may not report.
      if (s.fix != FixSays::kUsable && r.fields.type != "ZDA") continue;
      const double time_of_day = s.second_of_day + s.micros * 1e-6;
      const double when = s.has_date ? seconds_of(s.date) + time_of_day : time_of_day;
      compare(truths, line, when, !s.has_date, s.has_position ? &s.position : nullptr, tally);
    }
    for (const std::string& line : tally.position_contradicted) ADD_FAILURE() << name << " position: " << line;
    // A time the decoded output lacks: the first sentences of a log (no date known
    // to the decoder yet) and a second whose cycle it did not report. Rare, or a fault.
    std::string unmatched;
    for (const std::string& line : tally.time_unmatched) unmatched += "\n  " + line;
    EXPECT_LE(tally.time_unmatched.size(), size_t(tally.time_matched / 20 + 1)) << name << unmatched;
    std::printf("[ logs     ] %-22s %5d lines, %4d with a time; agree: %4d times, %4d positions\n", name.c_str(), lines,
                timed, tally.time_matched, tally.position_matched);
  }
  EXPECT_GT(logs, 0);
}

// Where a log's header names the place.
struct HeaderPlace {
  const char* log;
  const char* type;
  int16_t lat_degrees;
  double lat_minutes;
  char lat_letter;
  int16_t lon_degrees;  // -1: the header's longitude is not usable
  double lon_minutes;
  char lon_letter;
  double tolerance;  // minutes
};

TEST(NmeaReceiverLogs, ThePlaceOfTheHeaderAndTheTimeOfTheNeighbouringSentence) {
  const HeaderPlace places[] = {
      {"april6_2019.log", "RMC", 48, 29.0005, 'N', 0, 22.0016, 'E', 0.0002},  // "48 29.0005 N, 000 22.0016 E"
      {"mr-350p.log", "GGA", 47, 44.6977, 'N', 122, 6.7277, 'W', 0.003},  // mast-mounted: "4744.6977N,12206.7277W"
      {"bundg_zeus_9.log", "GGA", 52, 51, 'N', 5, 18, 'E', 1.0},  // a ship under way: "52,51N/005,18E"
      {"bundg_zeus_9.log", "RMC", 52, 51, 'N', 5, 18, 'E', 1.0},
      // "40.39N 03.64E" (decimal degrees); the log itself and Madrid are west, so
      // only the latitude is the header's truth.
      {"garmin-geko201.log", "GGA", 40, 23.4, 'N', -1, 0, ' ', 0.6},
  };
  for (const HeaderPlace& h : places) {
    int checked = 0;
    for (const std::string& line : lines_of(test::gps_log(h.log))) {
      const Read r = read_line(line);
      // With a fix or without (the Garmin runs in its simulator mode): the place as sent.
      if (r.fields.type != h.type || !r.reading.has_position) continue;
      ++checked;
      const PositionWork& p = r.reading.position;
      EXPECT_EQ(p.lat_degrees, h.lat_degrees) << line;
      EXPECT_NEAR(p.lat_minutes, h.lat_minutes, h.tolerance) << line;
      EXPECT_EQ(p.lat_letter, h.lat_letter) << line;
      if (h.lon_degrees < 0) continue;
      EXPECT_EQ(p.lon_degrees, h.lon_degrees) << line;
      EXPECT_NEAR(p.lon_minutes, h.lon_minutes, h.tolerance) << line;
      EXPECT_EQ(p.lon_letter, h.lon_letter) << line;
    }
    EXPECT_GT(checked, 0) << h.log << " " << h.type;
  }

  // The timing receiver follows each ZDA with its own "$PFEC,GPtps,YYMMDDhhmmss".
  std::string zda;
  int checked = 0;
  for (const std::string& line : lines_of(test::gps_log("hp58534a.log"))) {
    const Read r = read_line(line);
    if (r.fields.type == "ZDA") {
      const NmeaReading& s = r.reading;
      ASSERT_TRUE(s.has_time && s.has_date) << line;
      char text[40];
      std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", s.date.year % 100, s.date.month, s.date.day,
                    s.second_of_day / 3600, s.second_of_day / 60 % 60, s.second_of_day % 60);
      zda = text;
    } else if (line.rfind("$PFEC,GPtps,", 0) == 0 && !zda.empty()) {
      EXPECT_EQ(line.substr(12, 12), zda) << line;
      ++checked;
      zda.clear();
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace morb
