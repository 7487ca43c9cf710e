// The NMEA parsers over their fuzz seeds and over logs recorded from real
// receivers: every line must pass through each parser without a fault and agree
// with the C library's scan; where the log's decoded output, its header or a
// neighbouring sentence gives the true time and position, the parsed values agree.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/nmea_fuzz_entry.hpp"
#include "support/gps_logs.hpp"
#include "support/nmea_support.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;
using fuzz::Nmea;

const std::map<std::string, Nmea> kTargets = {
    {"nmea_gpzda", Nmea::kZda}, {"nmea_gpgga", Nmea::kGga}, {"nmea_gprmc", Nmea::kRmc}};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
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

TEST(NmeaFuzzSeeds, EverySeedAgreesWithTheCLibrary) {
  for (const auto& [name, which] : kTargets) {
    const fs::path dir = fs::path(MORB_SOURCE_DIR) / "fuzz" / "corpus" / name;
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string bytes = read_all(entry.path());
      EXPECT_EQ(fuzz::nmea_check(which, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
          << entry.path();
      ++seeds;
    }
    EXPECT_GT(seeds, 0) << dir;
  }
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
        std::sscanf(line.c_str() + at + 8, "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s) == 6) {
      BrokenDownTime t{0, int16_t(mi), int16_t(h), int16_t(d), int16_t(mo - 1), int16_t(y - 1900), 0, 0, 0};
      truth.time = utc_to_seconds(t, 0) + s;
    }
    if (truth.time || (truth.lat && truth.lon)) truths.push_back(truth);
  }
  return truths;
}

// Outcome of comparing parsed sentences with the decoded output.
struct Tally {
  int time_matched = 0, position_matched = 0;
  std::vector<std::string> time_unmatched, position_contradicted;
};

// 1e-4 degrees (about 11 m): far below any fault of the parse (a minute is 0.017
// degrees), above the few metres by which a moving ship's RMC and GGA of the same
// second differ (the decoded output keeps only one of them).
constexpr double kSamePlace = 1e-4;

bool agrees(const Truth& t, const PositionWork& p) {
  return std::fabs(*t.lat - p.latitude) < kSamePlace && std::fabs(*t.lon - p.longitude) < kSamePlace;
}

// Compares a parsed time (seconds; of the day only when day_only) with the decoded
// fixes of that moment, and a parsed position with their positions.
void compare(const std::vector<Truth>& truths, const std::string& line, double when, bool day_only,
             double tolerance, const PositionWork* p, Tally& tally) {
  bool timed = false, time_seen = false, position_seen = false, position_agrees = false;
  for (const Truth& t : truths) {
    timed |= t.time.has_value();
    if (!t.time) continue;
    const double truth_time = day_only ? std::fmod(*t.time, 86400.0) : *t.time;
    if (std::fabs(truth_time - when) > tolerance) continue;
    time_seen = true;
    if (!p || !t.lat) continue;
    position_seen = true;
    position_agrees |= agrees(t, *p);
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

fs::path nmea_logs() { return test::gps_logs(); }

TEST(NmeaReceiverLogs, EverySentenceParsesSafelyAndAgreesWithTheDecodedFixes) {
  ASSERT_TRUE(fs::is_directory(nmea_logs())) << nmea_logs();
  int logs = 0;
  for (const auto& entry : fs::directory_iterator(nmea_logs())) {
    if (entry.path().extension() != ".log") continue;
    ++logs;
    const std::string name = entry.path().filename();
    const std::vector<Truth> truths = decoded_fixes(entry.path().string() + ".chk");
    Tally tally;
    int parsed = 0, lines = 0;
    for (const std::string& line : lines_of(entry.path())) {
      if (line.empty() || line[0] == '#') continue;
      ++lines;
      const GpsSentence as_read = test::sentence_buffer(line);
      for (const auto& [target, which] : kTargets) {
        for (std::string_view bytes : {std::string_view(line), std::string_view(as_read.data(), as_read.size())})
          ASSERT_EQ(fuzz::nmea_check(which, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
              << name << ": " << line << " (" << target << ")";
      }
      // The sentences the GPS reading asks for, parsed as it parses them.
      const std::string id = line.substr(1, 5);
      GpsSentence s = as_read;
      BrokenDownTime t;
      PositionWork p;
      int16_t fix = 0, satellites = 0, result = -1;
      if (id == "GPZDA") {
        result = parse_gpzda(s, t);
        if (result == 0) compare(truths, line, utc_to_seconds(t, 0), false, 0.001, nullptr, tally);
      } else if (id == "GPGGA") {
        result = parse_gpgga(s, t, p, fix, satellites);
        if (result == 0 && fix > 0)
          compare(truths, line, t.hour * 3600 + t.minute * 60 + t.second, true, 0.999, &p, tally);
      } else if (id == "GPRMC") {
        result = parse_gprmc(s, t, p, fix);
        if (result == 0 && fix > 0) compare(truths, line, utc_to_seconds(t, 0), false, 0.5, &p, tally);
      }
      parsed += result == 0;
    }
    for (const std::string& line : tally.position_contradicted) ADD_FAILURE() << name << " position: " << line;
    // A time the decoded output lacks: the first GGA of a log (no date known to
    // the decoder yet) and a second whose cycle it did not report. Rare, or a fault.
    std::string unmatched;
    for (const std::string& line : tally.time_unmatched) unmatched += "\n  " + line;
    EXPECT_LE(tally.time_unmatched.size(), size_t(tally.time_matched / 20 + 1)) << name << unmatched;
    std::printf("[ corpus   ] %-20s %5d lines, %4d GPZDA/GPGGA/GPRMC parsed; agree: %d times, %d positions\n",
                name.c_str(), lines, parsed, tally.time_matched, tally.position_matched);
  }
  EXPECT_GT(logs, 0);
}

// Where a log's header names the place, or a neighbouring sentence the time.
struct HeaderPlace {
  const char* log;
  const char* id;
  int16_t lat_degrees;
  double lat_minutes;
  char lat_letter;
  int16_t lon_degrees;  // -1: the header's longitude is not usable
  double lon_minutes;
  char lon_letter;
  double tolerance;  // minutes
};

TEST(NmeaReceiverLogs, ThePlaceOfTheHeaderAndTheTimeOfTheNeighbouringSentence) {
  ASSERT_TRUE(fs::is_directory(nmea_logs())) << nmea_logs();
  const HeaderPlace places[] = {
      {"april6_2019.log", "GPRMC", 48, 29.0005, 'N', 0, 22.0016, 'E', 0.0002},  // "48 29.0005 N, 000 22.0016 E"
      {"mr-350p.log", "GPGGA", 47, 44.6977, 'N', 122, 6.7277, 'W', 0.003},  // mast-mounted: "4744.6977N,12206.7277W"
      {"bundg_zeus_9.log", "GPGGA", 52, 51, 'N', 5, 18, 'E', 1.0},  // a ship under way: "52,51N/005,18E"
      {"bundg_zeus_9.log", "GPRMC", 52, 51, 'N', 5, 18, 'E', 1.0},
      // "40.39N 03.64E" (decimal degrees); the log itself and Madrid are west, so
      // only the latitude is the header's truth.
      {"garmin-geko201.log", "GPGGA", 40, 23.4, 'N', -1, 0, ' ', 0.6},
  };
  for (const HeaderPlace& h : places) {
    int checked = 0;
    for (const std::string& line : lines_of(nmea_logs() / h.log)) {
      if (line.substr(1, 5) != h.id) continue;
      GpsSentence s = test::sentence_buffer(line);
      BrokenDownTime t;
      PositionWork p;
      int16_t fix = 0, satellites = 0, result = -1;
      if (h.id == std::string("GPGGA")) {
        result = parse_gpgga(s, t, p, fix, satellites);
      } else {
        result = parse_gprmc(s, t, p, fix);
      }
      if (result != 0 || fix <= 0) continue;
      ++checked;
      EXPECT_EQ(p.lat_degrees, h.lat_degrees) << line;
      EXPECT_NEAR(p.lat_minutes, h.lat_minutes, h.tolerance) << line;
      EXPECT_EQ(p.lat_letter, h.lat_letter) << line;
      if (h.lon_degrees < 0) continue;
      EXPECT_EQ(p.lon_degrees, h.lon_degrees) << line;
      EXPECT_NEAR(p.lon_minutes, h.lon_minutes, h.tolerance) << line;
      EXPECT_EQ(p.lon_letter, h.lon_letter) << line;
    }
    EXPECT_GT(checked, 0) << h.log << " " << h.id;
  }

  // The timing receiver follows each GPZDA with its own "$PFEC,GPtps,YYMMDDhhmmss".
  BrokenDownTime zda;
  bool have_zda = false;
  int checked = 0;
  for (const std::string& line : lines_of(nmea_logs() / "hp58534a.log")) {
    if (line.rfind("$GPZDA", 0) == 0) {
      GpsSentence s = test::sentence_buffer(line);
      BrokenDownTime t;
      int16_t result = -1;
      result = parse_gpzda(s, t);
      ASSERT_EQ(result, 0) << line;
      zda = t;
      have_zda = true;
    } else if (line.rfind("$PFEC,GPtps,", 0) == 0 && have_zda) {
      char expected[40];
      std::snprintf(expected, sizeof expected, "%02d%02d%02d%02d%02d%02d", zda.year % 100, zda.month + 1, zda.day,
                    zda.hour, zda.minute, zda.second);
      EXPECT_EQ(line.substr(12, 12), expected) << line;
      ++checked;
      have_zda = false;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace morb
