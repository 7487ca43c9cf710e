// Quiet readings of whole receiver logs (tests/data/gps-logs/*.log) and of two
// synthetic receivers, each replayed as the receiver sends it, from 40 start
// positions: a port opened anywhere in the stream must still find a second with a
// fix and a date, and set the clock to the time being sent.
//
// The replay groups the lines into bursts by the time their sentences name (a
// line without a time goes with the burst it is in; a new burst begins where the
// time changes) and sends burst n at n epoch intervals + 50 ms after the start,
// its characters at the line's pace. Log time n intervals after the start is the
// time of burst n, so the clock a reading sets can be checked against the log time
// at the virtual moment it was set.
//
// Each case prints one line, "sweep: LOG NAME set N/M", the starts from which the
// clock was set, so that a change to the reading can be measured against these logs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gps/gps_test_rig.hpp"
#include "support/gps_logs.hpp"
#include "support/receiver_replay.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::kSecondUs;
using test::nmea;
using test::Burst;
using test::bursts_of;

constexpr int kStarts = 40;
constexpr int64_t kSentAfterUs = 50000;  // a burst leaves this long after its second began
constexpr int64_t k38400CharUs = 260;    // 10 bits a character at 38400 bit/s
constexpr int64_t k115200CharUs = 87;
constexpr int64_t kPcBehindUs = 30 * kSecondUs;
// A quiet reading reads for at most a minute; beyond this the case fails as a hang.
constexpr int64_t kReadingBoundUs = 75 * kSecondUs;

// The receiver name the station set-up writes, and one that asks for GGA.
constexpr const char* kNames[] = {"NMEA GPS RMC   ZDA", "Receiver GGA   ZDA"};

// A receiver's output: its lines (no line ends) and how it paces them.
struct Stream {
  std::vector<std::string> lines;
  int64_t day_utc_s;  // 00:00 UTC of the day of its first time
  int64_t interval_us;
  int64_t char_us;
};

// The sentence lines of a log: its "#" lines are the header.
std::vector<std::string> log_lines(const std::string& log) {
  std::ifstream in(test::gps_log(log + ".log"), std::ios::binary);
  EXPECT_TRUE(in.good()) << log;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

struct Outcome {
  int16_t status = 0;
  int sets = 0;
  int64_t error_us = 0;  // the clock set against the log time at that moment
  std::string fault;     // the reading ran past its bound
  std::string trace;     // why, as the reading told it
};

// One quiet reading of the stream opened at line `from`, the PC clock half a
// minute behind the stream's first time.
Outcome read_from(const Stream& s, size_t from, const char* name) {
  const std::vector<Burst> all = bursts_of(s.lines, s.day_utc_s, s.interval_us, 0);
  const std::vector<Burst> bursts = bursts_of(s.lines, s.day_utc_s, s.interval_us, from);
  Outcome out;
  std::optional<std::pair<int64_t, int64_t>> after_set;  // monotonic, UTC
  GpsRig r(2, name);
  r.morb().console.trace.open(ChannelDevice::Printer);
  r.morb().gps_limits.earliest_utc_s = 0;  // the logs are older than the build
  r.morb().gps.gps_rate = 19200;           // the fastest rate the serial driver knows
  r.clock().set_utc(all.front().utc_us - kPcBehindUs);
  r.clock().set_count = 0;
  const int64_t start = r.clock().monotonic_us();
  r.clock().limit_us = start + kReadingBoundUs;
  for (size_t n = 0; n < bursts.size(); ++n) {
    EXPECT_LT(int64_t(bursts[n].bytes.size()) * s.char_us, s.interval_us) << "burst " << n << " overruns its epoch";
    r.port->send_at(start + int64_t(n) * s.interval_us + kSentAfterUs, bursts[n].bytes, s.char_us);
  }
  r.clock().observers.push_back([&](int64_t mono) {
    if (!after_set && r.clock().set_count > 0) after_set.emplace(mono, r.clock().utc_us());
  });
  try {
    out.status = r.read(kGpsQuiet);
  } catch (const std::runtime_error& e) {
    out.fault = e.what();
  }
  out.sets = r.clock().set_count;
  for (char c : r.rig.printer.output) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c != ' ' || (!out.trace.empty() && out.trace.back() != ' ')) out.trace += c;
  }
  if (out.sets > 0) {
    if (!after_set) after_set.emplace(r.clock().monotonic_us(), r.clock().utc_us());
    const int64_t since = after_set->first - start;
    const size_t n = std::min(bursts.size() - 1, size_t(std::max<int64_t>(0, since / s.interval_us)));
    out.error_us = after_set->second - (bursts[n].utc_us + since - int64_t(n) * s.interval_us);
  }
  return out;
}

// Reads from each of the first 40 start lines with each name: the starts up to
// last_start must set the clock; no start may set it wrong; last_start < 0: no
// start may set it at all.
void sweep(const std::string& label, const Stream& s, int last_start) {
  const int starts = std::min<int>(kStarts, int(s.lines.size()));
  for (const char* name : kNames) {
    std::string failures;
    int set = 0;
    for (int k = 0; k < starts; ++k) {
      const Outcome o = read_from(s, size_t(k), name);
      const bool must_set = k <= last_start;
      const bool right = o.sets > 0 && o.status == 0 && std::llabs(o.error_us) <= kSecondUs;
      if (right) ++set;
      char why[160] = "";
      if (!o.fault.empty())
        std::snprintf(why, sizeof why, "ran past %llds", (long long)(kReadingBoundUs / kSecondUs));
      else if (o.sets > 0 && last_start < 0)
        std::snprintf(why, sizeof why, "set, though no second has a fix and its date");
      else if (o.sets > 0 && !right)
        std::snprintf(why, sizeof why, "set %.3f s off, status %d", double(o.error_us) / kSecondUs, o.status);
      else if (must_set && !right)
        std::snprintf(why, sizeof why, "not set, status %d", o.status);
      else if (last_start < 0 && o.status != value_of(kGpsNotSet) && o.status != kLineTimeout)
        std::snprintf(why, sizeof why, "status %d", o.status);
      if (why[0] != '\0') failures += "\n start " + std::to_string(k) + ": " + why + ". " + o.trace;
    }
    std::printf("sweep: %-18s %s set %d/%d\n", label.c_str(), name, set, starts);
    std::fflush(stdout);
    EXPECT_EQ(failures, "") << label << " read as \"" << name << "\"";
  }
}

int64_t days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

struct LogCase {
  const char* log;
  int year, month, day;  // the UTC date of the log's first time
  int64_t interval_us;
  int64_t char_us;
  // The last start line (of the first 40) after which a whole second with a fix
  // and that second's own date is still sent; -1: the log has no such second.
  int last_start;
};

TEST(GpsEpochSweep, RealReceiverLogsFromFortyStartsSetTheClockWhenTheyHaveADatedFix) {
  const LogCase cases[] = {
      // Its one fixed second (RMC A, mode A) says 00:02:31 on "2208-1" and, again,
      // on 22 Aug 1999: the week roll-over fault its header names; the log is from
      // 7 Apr 2019, the date the PC clock starts on. And 00:02:31 lies within the
      // minutes around midnight in which the clock is never set.
      {"april6_2019", 2019, 4, 7, kSecondUs, k38400CharUs, -1},
      // RMC A with mode A, GGA quality 1 and ZDA, all of one second, for the first
      // nine seconds (line 45 begins the last), RMC V after.
      {"bu353-glonass", 2014, 5, 26, kSecondUs, k38400CharUs, 39},
      // From 09:47:37 on (line 22) RMC A, GGA quality 1 and ZDA each second; the
      // GGA of 09:47:36 before it has no date of its second.
      {"bundg_zeus_9", 2018, 8, 20, kSecondUs, k38400CharUs, 39},
      // Demo mode: RMC V and GGA quality 8 (simulated) throughout, every 2 s.
      {"garmin-geko201", 2005, 6, 14, kSecondUs, k38400CharUs, -1},
      // ZDA gives the date, but every GGA is empty with quality 0 and there is no RMC.
      {"hemi", 2018, 9, 7, kSecondUs, k38400CharUs, -1},
      // GGA quality 1 and ZDA of 22:24:49, without checksums, in the first second
      // only (lines 0-6); the second after has GGA but no ZDA.
      {"hp58534a", 2010, 10, 25, kSecondUs, k38400CharUs, 0},
      // GGA quality 1 each second; each ZDA names the second after the GGA before it,
      // so a second is whole from its ZDA (line 3n-1) to its GSA; the last whole one
      // begins at line 38, the log ends with a lone GGA.
      {"mr-350p", 2012, 7, 4, kSecondUs, k38400CharUs, 38},
      // 10 Hz GGA quality 2 (then 4 after a 10.5 min jump) and RMC A mode D of the
      // same tenth, the date in RMC; every sentence longer than 82 characters.
      {"nmea-rtk", 2020, 3, 18, kSecondUs / 10, k38400CharUs, 39},
      // 5 Hz, RMC A mode A and ZDA every 0.2 s, GGA quality 1 from the second burst;
      // sent at 115200 bit/s, as recorded: at 38400 a second's 4475 bytes do not fit.
      {"quectel-l76k-nmea", 2026, 8, 5, kSecondUs / 5, k115200CharUs, 39},
      // GGA quality 2 (no satellite count), RMC A, ZDA each second from the first.
      {"saab-r4", 2011, 6, 1, kSecondUs, k38400CharUs, 39},
      // Cold start: RMC V and GGA quality 0 throughout, though RMC and ZDA are dated.
      {"skytraq", 2016, 3, 28, kSecondUs, k38400CharUs, -1},
      // "$$" starts; RMC A mode A and GGA quality 1 each second, the date in RMC only;
      // the second burst begins at line 40.
      {"st-teseo-liv4f", 2025, 3, 21, kSecondUs, k38400CharUs, 39},
  };
  const auto began = std::chrono::steady_clock::now();
  for (const LogCase& c : cases) {
    const Stream s{log_lines(c.log), days_from_civil(c.year, c.month, c.day) * 86400, c.interval_us, c.char_us};
    sweep(c.log, s, c.last_start);
  }
  std::printf("sweep: logs took %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
}

// Sentences of one second of a synthetic receiver at UTC second t.
std::string gll(int64_t t) {
  const test::UtcParts p = test::parts_of(t);
  char b[80];
  std::snprintf(b, sizeof b, "GPGLL,4807.038,N,01131.000,W,%02d%02d%02d.00,A,A", p.hour, p.minute, p.second);
  return nmea(b);
}

// 20 lines a second: GSA and GSV of four systems, GLL, VTG, GGA, RMC and ZDA last.
std::vector<std::string> busy_second(int64_t t) {
  std::vector<std::string> s;
  for (const char* talker : {"GP", "GL", "GA", "GB"})
    s.push_back(nmea(std::string(talker) + "GSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2"));
  const struct {
    const char* talker;
    int lines;
  } views[] = {{"GP", 3}, {"GL", 3}, {"GA", 3}, {"GB", 2}};
  for (const auto& v : views)
    for (int i = 1; i <= v.lines; ++i)
      s.push_back(nmea(std::string(v.talker) + "GSV," + std::to_string(v.lines) + "," + std::to_string(i) +
                       ",11,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45"));
  s.push_back(gll(t));
  s.push_back(nmea("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A"));
  s.push_back(test::gga(t));
  s.push_back(test::rmc(t));
  s.push_back(test::zda(t));
  return s;
}

// RMC and GGA every second, ZDA only every tenth.
std::vector<std::string> sparse_date_second(int64_t t) {
  std::vector<std::string> s = {test::rmc(t), test::gga(t)};
  if (t % 10 == 0) s.push_back(test::zda(t));
  return s;
}

TEST(GpsEpochSweep, SyntheticReceiversFromFortyStartsSetTheClock) {
  const int64_t first = test::on_test_day(10, 0, 3);
  const struct {
    const char* label;
    std::vector<std::string> (*second)(int64_t);
  } cases[] = {{"20 lines a second", busy_second}, {"ZDA every 10 s", sparse_date_second}};
  for (const auto& c : cases) {
    Stream s{{}, test::kDayStartS, kSecondUs, k38400CharUs};
    for (int64_t t = first; t < first + 40; ++t)
      for (std::string& line : c.second(t)) s.lines.push_back(std::move(line));
    sweep(c.label, s, kStarts - 1);
  }
}

}  // namespace
}  // namespace morb
