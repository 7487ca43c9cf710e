// The whole GPS reading with gpsd as the source, in real time: a real gpsd reads a
// real receiver's log from gps-sim --replay, and the (virtual) PC clock is set
// from what gpsd reports; a fake gpsd sends the pulse a real one can not make
// from a pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

#include "goes/goes_sim_process.hpp"
#include "gps/gps_test_rig.hpp"
#include "gps/receiver_gpsd.hpp"
#include "program/gps_of_morb.hpp"
#include "program/morb.hpp"
#include "support/fake_gpsd.hpp"
#include "support/gps_logs.hpp"
#include "support/gpsd_process.hpp"
#include "support/shell_command.hpp"
#include "support/sim_process.hpp"

namespace morb {
namespace {

// The gpsd client library (and the nine it pulls in) is loaded by the gpsd
// source alone, never by a start that does not read gpsd.
TEST(GpsdLibrary, IsNotLoadedByTheVersionQuestion) {
  const std::string loads =
      test::command_output("LD_DEBUG=files " MORB_BINARY_DIR "/morb --version 2>&1 >/dev/null");
  ASSERT_NE(loads.find("file=libfmt"), std::string::npos) << loads;  // the loader's report is there
  EXPECT_EQ(loads.find("libgps"), std::string::npos) << loads;
  EXPECT_EQ(loads.find("libdbus"), std::string::npos) << loads;
}

TEST(GpsdReading, SetsThePcClockFromGpsdFedWithAReceiverLog) {
  // A B&G chart plotter on the IJsselmeer, 2018-08-20 from 09:47:36 UTC.
  test::SimProcess sim("gps-sim", {"--replay", test::gps_log("bundg_zeus_9.log").string()});
  test::GpsdProcess gpsd(sim.tty());
  if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
  test::RealTimeRig rig("/dev/null");
  Morb& m = rig.morb;
  test::sample_gps_link(m.gps, 2, "Plotter  RMC   ZDA");
  m.gpsd = make_gpsd_client("localhost", std::to_string(gpsd.port()));
  rig.clock.set_utc(int64_t(1534758400) * 1000000);  // 09:46:40, a minute slow
  m.gps_limits.earliest_utc_s = 1514764800;          // a log of 2018: from 2018-01-01
  int16_t status = 99;
  status = value_of(gps_open(m, status_of(status)));
  EXPECT_EQ(status, 0) << m.gpsd->error_text();
  status = value_of(gps_set_clock(m, kGpsQuiet, status_of(status)));
  gps_close(m);
  EXPECT_EQ(status, 0);
  EXPECT_GT(m.gps_state.fix, 0);
  EXPECT_TRUE(m.gps_state.clock_set);
  const int64_t pc = rig.clock.utc_us() / 1000000;
  EXPECT_GE(pc, 1534758456);  // 09:47:36
  EXPECT_LE(pc, 1534758482);  // the end of the excerpt, and a moment
  EXPECT_NEAR(m.position.latitude, 52.85, 0.01);
  EXPECT_NEAR(m.position.longitude, 5.313, 0.01);
  EXPECT_EQ(m.gps_state.satellites, 12);
  EXPECT_FALSE(m.gpsd->is_open());
}

// The whole reading against a fake gpsd whose timing reports say the system clock
// is off true time by 2.x s (the real second R a few seconds ahead): the virtual
// PC clock ends where the chosen report puts it, its offset over the system
// clock being real - clock (+ the receiver delay for a time offset), whatever the
// scheduling did to when the reports were read. With the fix alone the offset is
// that of the fix's time to the moment it was sent, less how late it was read
// (the reading polls every 50 ms).
TEST(GpsdReading, ThePulseOrTheTimeOffsetPlacesTheSecond) {
  using test::FakeGpsd;
  constexpr int64_t kS = 1000000, kMs = 1000;
  enum What { Pulse, StalePulse, Offset, Fix };
  const struct {
    const char* what;
    std::vector<What> reports;  // before the fix, 50 ms apart
    int64_t fix_fraction_us;
    const char* source;
  } cases[] = {
      {"pulse and time offset", {Pulse, Offset}, 0, "gpsd:PPS"},
      {"time offset", {Offset}, 0, "gpsd:TOFF"},
      {"a pulse 2.5 s old, a time offset", {StalePulse, Offset}, 0, "gpsd:TOFF"},
      {"the fix alone", {}, 250 * kMs, "gpsd:TPV"},
  };
  for (const auto& c : cases) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t real = (int64_t(now.tv_sec) + 3) * kS;
    std::atomic<int64_t> pulse_clock{0}, offset_clock{0}, fix_sent{0};
    std::vector<FakeGpsd::Step> script;
    int64_t at = 300 * kMs;
    for (What w : c.reports) {
      script.push_back({at, [&, w](int64_t system_us) {
                          const int64_t clock = system_us - (w == StalePulse ? 2500 * kMs : 3 * kMs);
                          if (w != StalePulse) (w == Pulse ? pulse_clock : offset_clock) = clock;
                          return FakeGpsd::timing(w == Offset ? "TOFF" : "PPS", real, clock);
                        }});
      at += 50 * kMs;
    }
    script.push_back({at, [&](int64_t system_us) {
                        fix_sent = system_us;
                        return FakeGpsd::tpv(real + c.fix_fraction_us);
                      }});
    FakeGpsd gpsd(std::move(script));
    test::RealTimeRig rig("/dev/null");
    Morb& m = rig.morb;
    test::sample_gps_link(m.gps, 2, "Plotter  RMC   ZDA");
    m.settings.gps.offset_ms = 120;
    m.console.trace.open(ChannelDevice::Printer);
    m.gpsd = make_gpsd_client("127.0.0.1", std::to_string(gpsd.port()));
    rig.clock.set_utc(rig.clock.utc_us() - 60 * kS);  // a minute slow
    const int64_t started = rig.clock.monotonic_us();
    int16_t status = value_of(gps_open(m, Status::kOk));
    ASSERT_EQ(status, 0) << c.what << ": " << m.gpsd->error_text();
    status = value_of(gps_set_clock(m, kGpsQuiet, status_of(status)));
    gps_close(m);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_LT(rig.clock.monotonic_us() - started, 2 * kS) << c.what;
    const std::string& trace = rig.printer.output;
    EXPECT_NE(trace.find(std::string("source=") + c.source + " "), std::string::npos) << c.what << "\n" << trace;
    const int64_t offset = rig.clock.offset_us();  // the PC clock less the system clock
    if (std::string(c.source) == "gpsd:TPV") {
      const int64_t sent_offset = real + c.fix_fraction_us + 120 * kMs - fix_sent;
      EXPECT_LE(offset, sent_offset + kMs) << c.what;
      EXPECT_GE(offset, sent_offset - 100 * kMs) << c.what;
    } else if (std::string(c.source) == "gpsd:TOFF") {
      EXPECT_NEAR(double(offset), double(real - offset_clock + 120 * kMs), 1000.0) << c.what;
    } else {
      EXPECT_NEAR(double(offset), double(real - pulse_clock), 1000.0) << c.what;
    }
  }
}

// What an attempt says when the real gpsd has nothing usable: its receiver
// tracking nothing, or silent behind it.
TEST(GpsdReading, SaysWhyWhenGpsdHasNoUsableReport) {
  const struct {
    const char* sim_option;
    int64_t ends_after_s;
    int16_t status;
    const char* why;
    int64_t taken_s;  // about
  } cases[] = {
      {"--no-fix", 2, 0, "PC clock not set: gpsd reports no fix yet.", 2},
      {"--silent", 30, kLineTimeout, "PC clock not set: gpsd sends no reports.", 10},
  };
  for (const auto& c : cases) {
    test::SimProcess sim("gps-sim", {c.sim_option});
    test::GpsdProcess gpsd(sim.tty());
    if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
    test::RealTimeRig rig("/dev/null");
    Morb& m = rig.morb;
    test::sample_gps_link(m.gps, 2, "Plotter  RMC   ZDA");
    m.gpsd = make_gpsd_client("localhost", std::to_string(gpsd.port()));
    ASSERT_TRUE(m.gpsd->open()) << m.gpsd->error_text();
    GpsLink link = gps_link_of(m);
    const int64_t start = rig.clock.monotonic_us();
    link.ends_us = start + c.ends_after_s * 1000000;
    Status status = Status::kFailed;
    const GpsFix fix = gpsd_receiver().read(link, GpsFix{}, kGpsQuiet, status);
    const int64_t taken_ms = (rig.clock.monotonic_us() - start) / 1000;
    EXPECT_EQ(value_of(status), c.status) << c.sim_option;
    ASSERT_FALSE(fix.trouble.empty()) << c.sim_option;
    EXPECT_EQ(fix.trouble[0], c.why) << c.sim_option;
    EXPECT_EQ(fix.quality, 0) << c.sim_option;
    EXPECT_GE(taken_ms, c.taken_s * 1000) << c.sim_option;
    EXPECT_LT(taken_ms, c.taken_s * 1000 + 500) << c.sim_option;
    m.gpsd->close();
  }
}

}  // namespace
}  // namespace morb
