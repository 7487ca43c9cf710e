// The GPS reading with gpsd as the source, against a scripted gpsd in virtual
// time: the same screens, plausibility rule and statuses as a receiver on the port.
#include "gps/receiver_gpsd.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "gps/gps_reading.hpp"
#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::kSecondUs;

constexpr const char* kFailed = "GPS failed, is not tracking or user abort.  ";

// gpsd's reports, each due at a monotonic time of the fake clock.
class ScriptedGpsd : public GpsdSource {
 public:
  explicit ScriptedGpsd(test::FakeClock& clock) : clock_(clock) {}
  bool open() override {
    ++opens;
    open_ = reachable;
    pps_.reset();
    toff_.reset();
    error_ = reachable ? "" : "gpsd at localhost:2947: refused";
    return open_;
  }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  Poll poll(GpsdFix& fix) override {
    if (open_ && lost_at_us && clock_.monotonic_us() >= *lost_at_us) {
      open_ = false;
      error_ = "gpsd at localhost:2947: the connection was closed";
    }
    if (!open_) return Poll::Lost;
    ++polls;
    while (!timings_.empty() && timings_.front().at_us <= clock_.monotonic_us()) {
      (timings_.front().kind == GpsdTimeOffset::Kind::Pps ? pps_ : toff_) = timings_.front().t;
      timings_.pop_front();
    }
    bool got = false;
    while (!reports_.empty() && reports_.front().first <= clock_.monotonic_us()) {
      fix = reports_.front().second;
      reports_.pop_front();
      got = true;
    }
    if (got) satellites_ = fix.satellites;
    return got ? Poll::Fix : Poll::Nothing;
  }
  // The scripted reports carry their count, so a sky view is known with the first
  // fix, unless the script gives the sky view a time of its own.
  std::optional<int> sky_satellites() const override {
    if (!sky_at_us) return satellites_;
    if (clock_.monotonic_us() < *sky_at_us) return std::nullopt;
    return sky_count;
  }
  std::optional<int64_t> sky_at_us;
  int sky_count = 0;
  std::string error_text() const override { return error_; }
  void report_at(int64_t at_us, const GpsdFix& f) { reports_.push_back({at_us, f}); }
  std::optional<GpsdTimeOffset> time_offset(GpsdTimeOffset::Kind kind) const override {
    return kind == GpsdTimeOffset::Kind::Pps ? pps_ : toff_;
  }
  // The system clock gpsd stamps by: the host's clock (which no setting of the
  // PC clock moves), system_error_us off it.
  int64_t system_utc_us() const override { return clock_.host_utc_us() + system_error_us; }
  // A timing report read by the first poll from at_us on (in time order).
  void timing_at(int64_t at_us, GpsdTimeOffset::Kind kind, GpsdTimeOffset t) { timings_.push_back({at_us, kind, t}); }
  int64_t system_error_us = 0;

  bool reachable = true;
  std::optional<int64_t> lost_at_us;  // the connection closes then
  int opens = 0;
  int polls = 0;

 private:
  test::FakeClock& clock_;
  bool open_ = false;
  std::string error_;
  int satellites_ = 0;
  std::deque<std::pair<int64_t, GpsdFix>> reports_;
  struct Timing {
    int64_t at_us;
    GpsdTimeOffset::Kind kind;
    GpsdTimeOffset t;
  };
  std::deque<Timing> timings_;
  std::optional<GpsdTimeOffset> toff_, pps_;
};

struct GpsdRig {
  static Settings gpsd_source(Settings::ClockMode clock) {
    Settings s;
    s.gps.kind = GpsSourceSettings::Kind::Gpsd;
    s.clock_mode = clock;
    return s;
  }
  explicit GpsdRig(int16_t kind = 2, Settings::ClockMode clock = Settings::ClockMode::System)
      : r(kind, "Receiver RMC   ZDA", gpsd_source(clock)) {
    EXPECT_NE(r.morb().gpsd, nullptr);  // the real client, replaced by the script
    auto s = std::make_unique<ScriptedGpsd>(r.clock());
    gpsd = s.get();
    r.morb().gpsd = std::move(s);
  }
  // One report a second from first_us on, the receiver clock ahead_s ahead of the PC.
  void feed(int seconds, int64_t ahead_s, int mode = 3, int64_t first_us = 300000, bool has_time = true) {
    const int64_t now = r.clock().monotonic_us();
    const int64_t pc_us = r.clock().utc_us();
    for (int k = 0; k < seconds; ++k) {
      GpsdFix f;
      f.has_time = has_time;
      f.utc_us = (pc_us / kSecondUs + ahead_s + k) * kSecondUs;
      f.mode = mode;
      f.has_position = mode >= 2;
      f.latitude = -33.8568;
      f.longitude = 151.2153;
      f.satellites = 9;
      gpsd->report_at(now + first_us + k * kSecondUs, f);
    }
  }
  GpsRig r;
  ScriptedGpsd* gpsd = nullptr;
};

TEST(GpsdSource, SetsTheClockAndPositionFromGpsdsFix) {
  for (int16_t kind : {1, 2, 3, 4, 6, 7, 8}) {  // every kind that reads a receiver
    GpsdRig g(kind);
    const int64_t pc = g.r.pc_s();
    g.feed(10, 20);
    EXPECT_EQ(g.r.read(kGpsInteractive), 0) << kind;
    EXPECT_EQ(g.gpsd->opens, 1) << kind;
    EXPECT_FALSE(g.gpsd->is_open()) << "closed after the reading";
    EXPECT_EQ(g.r.port->opens, 0) << "the receiver's own port stays untouched";
    EXPECT_EQ(g.r.pc_s(), pc + 20) << kind;
    EXPECT_EQ(g.r.morb().gps_state.fix, 1);
    EXPECT_EQ(g.r.morb().gps_state.satellites, 9);
    EXPECT_EQ(g.r.morb().gps_state.last_time, pc + 20);
    EXPECT_NEAR(g.r.morb().position.latitude, -33.8568, 1e-4);
    EXPECT_NEAR(g.r.morb().position.longitude, 151.2153, 1e-4);
    EXPECT_EQ(g.r.morb().position.lat_letter, 'S');
    EXPECT_EQ(g.r.morb().position.lon_degrees, 151);
    EXPECT_EQ(g.r.row(7).substr(0, 55), "Getting GPS time and position from Receiver RMC   ZDA  ");
    EXPECT_EQ(g.r.row(7).substr(64, 12), "PC clock SET") << kind;
    // The report taken echoed as a sentence would be.
    const test::UtcParts t = test::parts_of(pc + 20);
    const std::string echo =
        fmt::format("gpsd {:04}-{:02}-{:02} {:02}:{:02}:{:02}  mode 3  9 satellites  33.85680 S  151.21530 E",
                    t.year, t.month, t.day, t.hour, t.minute, t.second);
    EXPECT_EQ(g.r.row(2), echo + std::string(80 - echo.size(), ' ')) << kind;
  }
}

// gpsd sends its sky view after the position of a cycle: the first fix after the
// connection opened may come first, and the count of the sky view that follows
// at once is the one taken; without one the fix's own count stands.
TEST(GpsdSource, TheSkyViewJustAfterTheFirstFixGivesItsSatellites) {
  const struct {
    int64_t sky_after_fix_us;  // -1: none comes
    int satellites;
  } cases[] = {{50000, 12}, {150000, 12}, {-1, 9}, {400000, 9}};
  for (const auto& c : cases) {
    GpsdRig g;
    const int64_t now = g.r.clock().monotonic_us();
    g.feed(10, 20);
    g.gpsd->sky_at_us = c.sky_after_fix_us < 0 ? INT64_MAX : now + 300000 + c.sky_after_fix_us;
    g.gpsd->sky_count = 12;
    EXPECT_EQ(g.r.read(kGpsQuiet), 0) << c.sky_after_fix_us;
    EXPECT_EQ(g.r.morb().gps_state.satellites, c.satellites) << c.sky_after_fix_us;
  }
}

TEST(GpsdSource, KindsThatReadNothingStayWithoutGpsd) {
  for (int16_t kind : {0, 5, 9}) {
    GpsdRig g(kind);
    GpsRig plain(kind);
    EXPECT_EQ(g.r.read(kGpsQuiet, 7), plain.read(kGpsQuiet, 7)) << kind;
    EXPECT_EQ(g.gpsd->opens, 0) << kind;
    EXPECT_EQ(g.r.port->opens, plain.port->opens) << kind;
  }
}

TEST(GpsdSource, TheFailuresOfAReceiverOnThePort) {
  const struct {
    const char* what;
    int seconds, mode;
    bool reachable;
    int16_t status;
    const char* why;  // the first line that says why, row 11
  } cases[] = {
      // Reports without a usable fix for as long as the reading watches: not set.
      {"no fix", 400, 1, true, value_of(kGpsNotSet), "PC clock not set: gpsd reports no fix yet."},
      // gpsd says nothing (its receiver silent): no answer.
      {"silent", 0, 3, true, kLineTimeout, "PC clock not set: "},
      // gpsd not running: no answer, and why under the failure.
      {"unreachable", 5, 3, false, kLineTimeout, "PC clock not set: "},
  };
  for (const auto& c : cases) {
    GpsdRig g;
    g.gpsd->reachable = c.reachable;
    g.feed(c.seconds, 0, c.mode);
    const int64_t start = g.r.clock().monotonic_us();
    // After the longest watch: the key is for the wait after the failure.
    g.r.rig.keyboard.press('x', false, start + 200 * kSecondUs);
    EXPECT_EQ(g.r.read(kGpsInteractive), c.status) << c.what;
    EXPECT_EQ(g.r.clock().set_count, 0) << c.what;
    EXPECT_EQ(g.r.morb().gps_state.fix, 0) << c.what;
    EXPECT_EQ(g.r.row(11).substr(0, std::string(c.why).size()), c.why) << c.what;
    EXPECT_EQ(g.r.rig.keyboard.left(), 0u) << c.what << ": the key wait";
    EXPECT_EQ(g.r.morb().position.latitude, 0.0f) << c.what;
    if (c.status == kLineTimeout) {
      EXPECT_EQ(g.r.row(9).substr(0, 44), kFailed) << c.what;
    }
    if (!c.reachable) {
      EXPECT_EQ(g.r.row(10).substr(0, 31), "gpsd at localhost:2947: refused") << g.r.row(10);
    }
  }
}

TEST(GpsdSource, QuietlyASilentGpsdFailsAfterTenSeconds) {
  GpsdRig g;
  const int64_t start = g.r.clock().monotonic_us();
  EXPECT_EQ(g.r.read(kGpsQuiet), kLineTimeout);
  // Then the reason stands for the message delay.
  EXPECT_EQ(g.r.clock().monotonic_us() - start, 10 * kSecondUs + 500000);
  EXPECT_EQ(g.r.row(9).substr(0, 44), kFailed);
}

// Quietly, gpsd without a fix holds the reading for its minute, then the trace
// says why.
TEST(GpsdSource, QuietlyGpsdWithoutAFixEndsTheReadingNotSetAfterAMinute) {
  GpsdRig g;
  g.r.morb().console.trace.open(ChannelDevice::Printer);
  g.feed(100, 0, 1);
  const int64_t start = g.r.clock().monotonic_us();
  EXPECT_EQ(g.r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(g.r.clock().monotonic_us() - start, 60 * kSecondUs + 500000);  // and the message delay
  EXPECT_EQ(g.r.clock().set_count, 0);
  const std::string& trace = g.r.rig.printer.output;
  EXPECT_NE(trace.find(" GPS: PC clock not set: gpsd reports no fix yet.\r\n"), std::string::npos) << trace;
}

// The watch of one attempt, with the reading's end a minute away (or none set).
TEST(GpsdSource, TheWatchOfGpsdsReportsEndsAtAUsableFixOrSaysWhyNot) {
  constexpr int64_t kS = kSecondUs;
  const struct {
    const char* what;
    void (*script)(GpsdRig&);
    int64_t ends_after_us;  // 0: the reading set no end
    int16_t status;
    int64_t taken_us;  // how long the attempt took
    std::vector<std::string> trouble;
  } cases[] = {
      {"no fix for 5 s, then a fix",
       [](GpsdRig& g) {
         g.feed(5, 0, 1);
         g.feed(60, 25, 3, 5300000);
       },
       60 * kS, 0, 5300000, {}},
      {"no fix until the end",
       [](GpsdRig& g) { g.feed(100, 0, 1); },
       60 * kS, 0, 60 * kS,
       {"PC clock not set: gpsd reports no fix yet.", "60 reports in 60 s, the last with mode 1 and 9 satellites used."}},
      {"no fix, no end set: a minute",
       [](GpsdRig& g) { g.feed(100, 0, 1); },
       0, 0, 60 * kS,
       {"PC clock not set: gpsd reports no fix yet.", "60 reports in 60 s, the last with mode 1 and 9 satellites used."}},
      {"a fix without a time",
       [](GpsdRig& g) { g.feed(100, 0, 3, 300000, false); },
       60 * kS, 0, 60 * kS,
       {"PC clock not set: gpsd reports no time.", "60 reports in 60 s, the last with mode 3 and 9 satellites used."}},
      {"neither a fix nor a time",
       [](GpsdRig& g) { g.feed(100, 0, 0, 300000, false); },
       60 * kS, 0, 60 * kS,
       {"PC clock not set: gpsd reports no fix yet.", "60 reports in 60 s, the last with mode 0 and 9 satellites used."}},
      {"a fix without a time, then no fix",
       [](GpsdRig& g) {
         g.feed(3, 0, 3, 300000, false);
         g.feed(100, 3, 1, 3300000);
       },
       60 * kS, 0, 60 * kS,
       {"PC clock not set: gpsd reports no time.", "60 reports in 60 s, the last with mode 1 and 9 satellites used."}},
      {"nothing at all", [](GpsdRig&) {}, 60 * kS, kLineTimeout, 10 * kS, {"PC clock not set: gpsd sends no reports."}},
      {"nothing within a shorter end", [](GpsdRig&) {}, 4 * kS, kLineTimeout, 4 * kS,
       {"PC clock not set: gpsd sends no reports."}},
      {"reports that stop",
       [](GpsdRig& g) { g.feed(3, 0, 1); },
       60 * kS, kLineTimeout, 12300000, {"PC clock not set: gpsd sends no reports."}},
      {"the connection lost",
       [](GpsdRig& g) {
         g.feed(100, 0, 1);
         g.gpsd->lost_at_us = g.r.clock().monotonic_us() + 2500000;
       },
       60 * kS, kLineTimeout, 2500000,
       {"PC clock not set: gpsd is not reachable.", "gpsd at localhost:2947: the connection was closed"}},
      {"gpsd not reachable",
       [](GpsdRig& g) {
         g.feed(100, 0, 3);
         g.gpsd->close();
         g.gpsd->reachable = false;
         g.gpsd->open();
       },
       60 * kS, kLineTimeout, 0, {"PC clock not set: gpsd is not reachable.", "gpsd at localhost:2947: refused"}},
      {"ESC during the watch",
       [](GpsdRig& g) {
         g.feed(100, 0, 1);
         g.r.press_esc_at(g.r.clock().monotonic_us() + 20 * kS);
       },
       60 * kS, kLineEscape, 20 * kS, {}},
  };
  for (const auto& c : cases) {
    GpsdRig g;
    ASSERT_TRUE(g.gpsd->open());
    const int64_t start = g.r.clock().monotonic_us();
    const int64_t pc = g.r.pc_s();
    c.script(g);
    GpsLink link = g.r.link();
    link.ends_us = c.ends_after_us != 0 ? start + c.ends_after_us : 0;
    Status status = Status::kFailed;
    const GpsFix fix = gpsd_receiver().read(link, GpsFix{}, kGpsQuiet, status);
    const int64_t taken = g.r.clock().monotonic_us() - start;
    EXPECT_EQ(value_of(status), c.status) << c.what;
    EXPECT_EQ(taken, c.taken_us) << c.what;
    EXPECT_EQ(fix.trouble, c.trouble) << c.what;
    EXPECT_LE(g.gpsd->polls, taken / 50000 + 2) << c.what << ": polled every 50 ms";
    const bool usable = c.status == 0 && c.trouble.empty();
    EXPECT_EQ(fix.quality, usable ? 1 : 0) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(fix.time_read, usable) << c.what;
    }
    if (usable) {
      EXPECT_EQ(fix.receiver_time, pc + 25) << c.what << ": the first report with a fix";
      EXPECT_EQ(fix.satellites, 9) << c.what;
      EXPECT_NEAR(fix.position.latitude, -33.8568, 1e-4) << c.what;
    }
  }
}

// Interactively each report is echoed once as it comes, those without a fix or a
// time included; the polls between reports echo nothing.
TEST(GpsdSource, EachReportIsEchoedOnceAsItComes) {
  GpsdRig g;
  ASSERT_TRUE(g.gpsd->open());
  g.feed(2, 0, 1, 300000, false);
  g.feed(1, 2, 3, 2300000);
  GpsLink link = g.r.link();
  Status status = Status::kFailed;
  gpsd_receiver().read(link, GpsFix{}, kGpsInteractive, status);
  EXPECT_EQ(value_of(status), 0);
  EXPECT_EQ(g.r.morb().gps_state.echo_row, 5);
  const std::string no_time = "gpsd no time              mode 1  9 satellites";
  EXPECT_EQ(g.r.row(2), no_time + std::string(80 - no_time.size(), ' '));
  EXPECT_EQ(g.r.row(3), g.r.row(2));
  EXPECT_EQ(g.r.row(4).substr(0, 5), "gpsd ");
  EXPECT_NE(g.r.row(4).find("mode 3  9 satellites  33.85680 S"), std::string::npos) << g.r.row(4);
  EXPECT_EQ(g.r.row(5).substr(0, 5), "     ");
}

// Each attempt takes the report after the one the last attempt took.
TEST(GpsdSource, ALaterAttemptTakesTheNextReport) {
  GpsdRig g;
  ASSERT_TRUE(g.gpsd->open());
  const int64_t pc = g.r.pc_s();
  const int64_t start = g.r.clock().monotonic_us();
  g.feed(3, 20);
  GpsLink link = g.r.link();
  link.ends_us = start + 60 * kSecondUs;
  for (int k = 0; k < 3; ++k) {
    Status status = Status::kFailed;
    const GpsFix fix = gpsd_receiver().read(link, GpsFix{}, kGpsQuiet, status);
    EXPECT_EQ(value_of(status), 0) << k;
    EXPECT_EQ(fix.receiver_time, pc + 20 + k) << k;
    EXPECT_EQ(g.r.clock().monotonic_us() - start, 300000 + k * kSecondUs) << k;
  }
}

// A first report whose time is refused (ten minutes behind the PC clock) is
// followed by the next one, whose time is taken.
TEST(GpsdSource, ARefusedTimeIsFollowedByTheNextReport) {
  GpsdRig g;
  const int64_t pc = g.r.pc_s();
  g.feed(1, -600);
  g.feed(10, 20, 3, 1300000);
  EXPECT_EQ(g.r.read(kGpsQuiet), 0);
  EXPECT_EQ(g.r.morb().gps_state.last_time, pc + 20);
  EXPECT_EQ(g.r.pc_s(), pc + 20);
}

TEST(GpsdSource, ThePlausibilityRuleHoldsAndEscEndsTheReading) {
  // The PC clock ten minutes ahead: never plausible. Interactively the reading
  // goes on until ESC, then the failure waits for a key.
  GpsdRig g;
  g.feed(100, -600);
  const int64_t start = g.r.clock().monotonic_us();
  g.r.press_esc_at(start + 30 * kSecondUs);
  g.r.rig.keyboard.press('x', false, start + 60 * kSecondUs);
  EXPECT_EQ(g.r.read(kGpsInteractive), kLineEscape);
  EXPECT_EQ(g.r.clock().set_count, 0);
  EXPECT_EQ(g.r.rig.keyboard.left(), 0u);
  EXPECT_EQ(g.r.row(9).substr(0, 44), kFailed);
  // Quietly, ESC ends it at once ...
  GpsdRig e;
  e.feed(100, -600);
  const int64_t esc_start = e.r.clock().monotonic_us();
  e.r.press_esc_at(esc_start + 30 * kSecondUs);
  EXPECT_EQ(e.r.read(kGpsQuiet), kLineEscape);
  EXPECT_LE(e.r.clock().monotonic_us() - esc_start, 30 * kSecondUs + 50000 + 500000);  // and the message delay
  // ... and without it the implausible receiver is given up at the minute's limit.
  GpsdRig q;
  q.r.morb().console.trace.open(ChannelDevice::Printer);
  q.feed(400, -600);
  const int64_t quiet_start = q.r.clock().monotonic_us();
  EXPECT_EQ(q.r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(q.r.morb().gps_state.fix, 0);
  EXPECT_EQ(q.r.clock().set_count, 0);
  EXPECT_GE(q.r.clock().monotonic_us() - quiet_start, 60 * kSecondUs);
  EXPECT_LT(q.r.clock().monotonic_us() - quiet_start, 62 * kSecondUs);
  EXPECT_NE(q.r.rig.printer.output.find("PC clock not set: the receiver time is not plausible."), std::string::npos);
}

// A step ahead within a day is taken from the first report, one beyond quietly
// never, as from a receiver on the port.
TEST(GpsdSource, AStepAheadWithinADayIsTakenAtOnceOneBeyondIsRefused) {
  GpsdRig g;
  const int64_t pc = g.r.pc_s();
  g.feed(10, 1200);
  EXPECT_EQ(g.r.read(kGpsQuiet), 0);
  EXPECT_EQ(g.r.clock().set_count, 1);  // one setting, to the microsecond
  EXPECT_EQ(g.r.morb().gps_state.last_time, pc + 1200);
  EXPECT_EQ(g.r.pc_s(), pc + 1200);
  // gpsd's date years on, as after a replayed old log that gpsd moved 1024 weeks on.
  GpsdRig far;
  far.r.morb().console.trace.open(ChannelDevice::Printer);
  far.feed(10, int64_t(7) * 365 * 86400);
  EXPECT_EQ(far.r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(far.r.clock().set_count, 0);
  EXPECT_NE(far.r.rig.printer.output.find("a step ahead of more than 1 day is not taken unasked."), std::string::npos)
      << far.r.rig.printer.output;
}

// Where gpsd's timing reports put the second, in virtual time. The GPS second N
// begins at the monotonic moment m0, 100 ms into the watch; its fix is reported
// 300 ms later. gpsd stamps by the system clock, 30 ms behind true time (unless
// the case says otherwise), the PC clock (virtual over it) 20 s behind. After the reading the PC clock is off true
// time by what the chosen report leaves: nothing after a pulse, the stamp's lag
// less the receiver delay configured (70 ms) after a time offset, the fix
// report's lag less that delay after the fix alone.
TEST(GpsdSource, ThePulsePlacesTheSecondElseTheTimeOffsetElseTheFix) {
  using Kind = GpsdTimeOffset::Kind;
  constexpr int64_t kMs = 1000, kS = kSecondUs;
  constexpr int64_t kBehind = 30 * kMs;  // the system clock, true time less it
  struct Timing {
    Kind kind;
    int64_t stamp_us;     // after m0, on the true time line
    int64_t real_s = 0;   // the second it names, from N
    int64_t step_us = 0;  // the system clock stepped this far since the stamp
  };
  const Timing pulse{Kind::Pps, 0}, offset{Kind::Toff, 80 * kMs};
  const struct {
    const char* what;
    std::vector<Timing> timings;
    int32_t offset_ms;
    const char* source;
    int64_t error_us;  // the PC clock less true time, after the reading
    int64_t line_us = 0;  // logged: a time offset's stamp behind its second by the system clock
    int64_t system_behind_us = kBehind;
  } cases[] = {
      {"pulse, time offset and fix", {pulse, offset}, 70, "gpsd:PPS", 0},
      {"time offset and fix", {offset}, 70, "gpsd:TOFF", -10 * kMs, 50 * kMs},
      {"time offset, no receiver delay configured", {offset}, 0, "gpsd:TOFF", -80 * kMs, 50 * kMs},
      // The stamp's lag is not known by a system clock beyond the second, nor by
      // one that has it before the second.
      {"time offset, the system clock 5 s behind", {offset}, 70, "gpsd:TOFF", -10 * kMs, 0, 5 * kS},
      {"time offset, the system clock 0.1 s behind", {offset}, 70, "gpsd:TOFF", -10 * kMs, 0, 100 * kMs},
      {"time offset, the system clock 0.1 s ahead", {offset}, 70, "gpsd:TOFF", -10 * kMs, 180 * kMs, -100 * kMs},
      {"the fix alone", {}, 70, "gpsd:TPV", -230 * kMs},
      {"the pulse before, 1 s old", {{Kind::Pps, -kS, -1}, offset}, 70, "gpsd:PPS", 0},
      {"a pulse 3 s old", {{Kind::Pps, -3 * kS, -3}, offset}, 70, "gpsd:TOFF", -10 * kMs, 50 * kMs},
      {"a pulse naming the second but two", {{Kind::Pps, 0, -2}, offset}, 70, "gpsd:TOFF", -10 * kMs, 50 * kMs},
      {"a pulse naming the next second but one", {{Kind::Pps, 0, 2}, offset}, 70, "gpsd:TOFF", -10 * kMs,
       50 * kMs},
      {"a pulse before the system clock stepped 2.5 s ahead", {{Kind::Pps, 0, 0, 2500 * kMs}, offset}, 70,
       "gpsd:TOFF", -10 * kMs, 50 * kMs},
      {"a pulse before the system clock stepped 1 s back", {{Kind::Pps, 0, 0, -kS}, offset}, 70, "gpsd:TOFF",
       -10 * kMs, 50 * kMs},
      {"a time offset 3 s old", {{Kind::Toff, -3 * kS + 80 * kMs, -3}}, 70, "gpsd:TPV", -230 * kMs},
      {"a time offset of the second but two", {{Kind::Toff, 80 * kMs, -2}}, 70, "gpsd:TPV", -230 * kMs},
      {"a stale pulse, a stale time offset", {{Kind::Pps, -3 * kS, -3}, {Kind::Toff, 80 * kMs, -2}}, 70,
       "gpsd:TPV", -230 * kMs},
  };
  for (const auto& c : cases) {
    GpsdRig g;
    g.r.morb().console.trace.open(ChannelDevice::Printer);
    g.r.morb().settings.gps.offset_ms = c.offset_ms;
    const int64_t start = g.r.clock().monotonic_us();
    const int64_t m0 = start + 100 * kMs;
    const int64_t n_us = (g.r.pc_s() + 20) * kS;
    auto true_at = [&](int64_t mono) { return n_us + (mono - m0); };
    g.gpsd->system_error_us = true_at(start) - c.system_behind_us - g.r.clock().host_utc_us();
    for (const Timing& t : c.timings) {
      // A report of a time before the watch began is read by its first poll.
      const GpsdTimeOffset o{n_us + t.real_s * kS, true_at(m0 + t.stamp_us) - c.system_behind_us - t.step_us};
      g.gpsd->timing_at(std::max(start, m0 + t.stamp_us + 2 * kMs), t.kind, o);
    }
    GpsdFix f;
    f.has_time = true;
    f.utc_us = n_us;
    f.mode = 3;
    f.satellites = 9;
    g.gpsd->report_at(m0 + 300 * kMs, f);
    EXPECT_EQ(g.r.read(kGpsQuiet), 0) << c.what;
    EXPECT_EQ(g.r.clock().utc_us() - true_at(g.r.clock().monotonic_us()), c.error_us) << c.what;
    const std::string logged = fmt::format("source={} read=", c.source);
    const std::string line = fmt::format(" line_ms={:.1f} ", double(c.line_us) / 1000.0);
    const std::string& trace = g.r.rig.printer.output;
    EXPECT_NE(trace.find(logged), std::string::npos) << c.what << "\n" << trace;
    EXPECT_NE(trace.find(line), std::string::npos) << c.what << "\n" << trace;
    // The delay logged is the one added: none for a pulse.
    const int64_t added_ms = std::string_view(c.source) == "gpsd:PPS" ? 0 : c.offset_ms;
    EXPECT_NE(trace.find(fmt::format(" offset_ms={} ", added_ms)), std::string::npos) << c.what << "\n" << trace;
  }
}

// The pulse and time offset of an earlier connection are not this one's.
TEST(GpsdSource, TimingReportsGoWithTheirConnection) {
  GpsdRig g;
  const int64_t start = g.r.clock().monotonic_us();
  const int64_t n_us = (g.r.pc_s() + 20) * kSecondUs;
  g.gpsd->system_error_us = 20 * kSecondUs;  // true time on the system clock
  ASSERT_TRUE(g.gpsd->open());
  g.gpsd->timing_at(start, GpsdTimeOffset::Kind::Pps, {n_us, g.gpsd->system_utc_us()});
  GpsdFix nothing;
  g.gpsd->poll(nothing);
  ASSERT_TRUE(g.gpsd->time_offset(GpsdTimeOffset::Kind::Pps));
  g.gpsd->close();
  GpsdFix f;
  f.has_time = true;
  f.utc_us = n_us + 5000;
  f.mode = 3;
  g.gpsd->report_at(start + 300000, f);
  ASSERT_TRUE(g.gpsd->open());
  GpsLink link = g.r.link();
  Status status = Status::kFailed;
  const GpsFix fix = gpsd_receiver().read(link, GpsFix{}, kGpsQuiet, status);
  EXPECT_EQ(value_of(status), 0);
  EXPECT_EQ(fix.source, "gpsd:TPV");
  EXPECT_EQ(fix.anchor_utc_us, n_us + 5000) << "the fix's fraction kept";
  EXPECT_EQ(fix.anchor_mono_us, start + 300000) << "when its report was read";
  EXPECT_EQ(fix.line_us, 0);
}

TEST(GpsdSource, AKeptClockShowsItsDifferenceFromGpsd) {
  GpsdRig g(2, Settings::ClockMode::External);
  g.feed(5, 30);
  EXPECT_EQ(g.r.read(kGpsInteractive), 0);
  EXPECT_EQ(g.r.clock().set_count, 0);
  EXPECT_EQ(g.r.row(8).substr(0, 22), " WARNING: PC clock 29.") << g.r.row(8);
}

}  // namespace
}  // namespace morb
