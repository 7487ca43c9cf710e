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
    return open_;
  }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  Poll poll(GpsdFix& fix) override {
    if (!open_) return Poll::Lost;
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
  std::string error_text() const override { return reachable ? "" : "gpsd at localhost:2947: refused"; }
  void report_at(int64_t at_us, const GpsdFix& f) { reports_.push_back({at_us, f}); }

  bool reachable = true;
  int opens = 0;

 private:
  test::FakeClock& clock_;
  bool open_ = false;
  int satellites_ = 0;
  std::deque<std::pair<int64_t, GpsdFix>> reports_;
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
  // One report a second from now, the receiver clock ahead_s ahead of the PC.
  void feed(int seconds, int64_t ahead_s, int mode = 3, int64_t first_us = 300000) {
    const int64_t now = r.clock().monotonic_us();
    const int64_t pc_us = r.clock().utc_us();
    for (int k = 0; k < seconds; ++k) {
      GpsdFix f;
      f.has_time = true;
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
      // Reports without a usable fix end the reading as a no-fix sentence does.
      {"no fix", 5, 1, true, value_of(kGpsNotSet), "PC clock not set: the receiver has no usable fix."},
      // gpsd says nothing (its receiver silent): no answer after the report wait.
      {"silent", 0, 3, true, kLineTimeout, "PC clock not set: the receiver is silent."},
      // gpsd not running: no answer, and why under the failure.
      {"unreachable", 5, 3, false, kLineTimeout, "PC clock not set: the receiver is silent."},
  };
  for (const auto& c : cases) {
    GpsdRig g;
    g.gpsd->reachable = c.reachable;
    g.feed(c.seconds, 0, c.mode);
    const int64_t start = g.r.clock().monotonic_us();
    g.r.rig.keyboard.press('x', false, start + 10 * kSecondUs);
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

TEST(GpsdSource, QuietlyASilentGpsdFailsAfterTheReportWait) {
  GpsdRig g;
  const int64_t start = g.r.clock().monotonic_us();
  EXPECT_EQ(g.r.read(kGpsQuiet), kLineTimeout);
  const int64_t waited = g.r.clock().monotonic_us() - start;
  EXPECT_GE(waited, int64_t(kGpsdReportTimeoutMs) * 1000);
  EXPECT_LE(waited, int64_t(kGpsdReportTimeoutMs) * 1000 + 50000);
  EXPECT_EQ(g.r.row(9).substr(0, 44), kFailed);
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
  EXPECT_LE(e.r.clock().monotonic_us() - esc_start, 30 * kSecondUs + 50000);
  // ... and without it the implausible receiver is given up after five minutes.
  GpsdRig q;
  q.feed(400, -600);
  const int64_t quiet_start = q.r.clock().monotonic_us();
  EXPECT_EQ(q.r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(q.r.morb().gps_state.fix, 0);
  EXPECT_EQ(q.r.clock().set_count, 0);
  EXPECT_GE(q.r.clock().monotonic_us() - quiet_start, 300 * kSecondUs);
  EXPECT_LT(q.r.clock().monotonic_us() - quiet_start, 302 * kSecondUs);
}

// A step ahead of more than 300 s is taken from the second report, which
// confirms the first, as from a receiver on the port.
TEST(GpsdSource, AFarStepAheadIsTakenOnceASecondReportConfirmsIt) {
  GpsdRig g;
  const int64_t pc = g.r.pc_s();
  g.feed(10, 1200);
  EXPECT_EQ(g.r.read(kGpsQuiet), 0);
  EXPECT_EQ(g.r.clock().set_count, 2);  // one setting: the time, then the date
  EXPECT_EQ(g.r.morb().gps_state.last_time, pc + 1201);
  EXPECT_EQ(g.r.pc_s(), pc + 1201);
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
