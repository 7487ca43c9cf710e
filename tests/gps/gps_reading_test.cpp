#include "gps/gps_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/line_helpers.hpp"
#include "goes/gps_clock_link.hpp"
#include "gps/gps_test_rig.hpp"
#include "program/gps_of_morb.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::gga;
using test::kSecondUs;
using test::rmc;
using test::zda;

constexpr const char* kRmcName = "Receiver RMC   ZDA";  // RMC at 10-12, ZDA at 16-18
constexpr const char* kGgaName = "Receiver GGA   ZDA";
constexpr const char* kFailed = "GPS failed, is not tracking or user abort.  ";

std::vector<std::string> all_three(int64_t s) { return {rmc(s), gga(s), zda(s)}; }

std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

void read_gps(GpsRig& r, int16_t mode, int16_t& status) {
  status = value_of(gps_open(r.morb(), status_of(status)));
  status = value_of(gps_set_clock(r.morb(), mode, status_of(status)));
  gps_close(r.morb());
}

TEST(GpsOpen, OpensTheSerialPortOnlyForKindsFromTwo) {
  const struct {
    int16_t kind;
    int16_t rate;
    int opens;
    int16_t status;
  } cases[] = {
      {0, 4800, 0, 77}, {1, 4800, 0, 77}, {-3, 4800, 0, 77},  // never opened: status untouched
      {2, 4800, 1, 0},  {5, 4800, 1, 0},  {9, 4800, 1, 0},
      {2, 4801, 1, -1},  // a rate the driver refuses: opened and closed again
  };
  for (const auto& c : cases) {
    GpsRig r(c.kind);
    r.morb().gps.gps_rate = c.rate;
    int16_t status = 77;
    status = value_of(gps_open(r.morb(), status_of(status)));
    EXPECT_EQ(status, c.status) << c.kind;
    EXPECT_EQ(r.port->opens, c.opens) << c.kind;
    EXPECT_EQ(r.morb().gps.gps_port_open, c.opens == 1 && c.status == 0) << c.kind;
    if (c.opens == 1 && c.status == 0) {
      EXPECT_TRUE(r.port->is_open);
      EXPECT_EQ(r.port->line.rate, 4800);
      EXPECT_EQ(r.port->line.data_bits(), 8);
      EXPECT_EQ(r.port->line.parity(), LineSettings::kNone);
      EXPECT_TRUE(r.port->mcr & kMcrDtr);
      // A second open leaves the port as it is and reports 0.
      status = 5;
      status = value_of(gps_open(r.morb(), status_of(status)));
      EXPECT_EQ(status, 0);
      EXPECT_EQ(r.port->opens, 1);
    }
    gps_close(r.morb());
    EXPECT_FALSE(r.port->is_open) << c.kind;
    EXPECT_FALSE(r.morb().gps.gps_port_open);
  }
}

TEST(GpsSetClock, RmcAndZdaSetTheSlowPcClockAndSayPcClockSet) {
  GpsRig r(2, kRmcName);
  const int64_t pc = r.pc_s();
  r.feed(10, -20, all_three);  // the receiver is 20 s ahead: the PC clock is slow
  int16_t status = 9;
  read_gps(r, kGpsInteractive, status);
  EXPECT_EQ(status, 0);
  EXPECT_GT(r.clock().set_count, 0);
  EXPECT_EQ(r.pc_s(), pc + 20);
  EXPECT_EQ(r.morb().clock_record.work_seconds, pc + 20);
  EXPECT_EQ(r.morb().gps_state.last_time, pc + 20);
  EXPECT_EQ(r.morb().gps_state.fix, 1);
  EXPECT_NEAR(r.morb().position.latitude, 48.1173, 1e-4);
  EXPECT_NEAR(r.morb().position.longitude, -11.5167, 1e-4);
  const std::string row7 = r.row(7);
  EXPECT_EQ(row7.substr(0, 55), "Getting GPS time and position from Receiver RMC   ZDA  ");
  EXPECT_EQ(row7.substr(64, 12), "PC clock SET");
  EXPECT_EQ(r.rig.screen.attr_at(7, 65), make_attr(r.morb().console.colours.fg, r.morb().console.colours.bg));
  // Each sentence read is echoed, one row further down each time.
  EXPECT_EQ(r.row(2).substr(0, 6), "$GPRMC");
  EXPECT_EQ(r.row(3).substr(0, 6), "$GPGGA");
  EXPECT_EQ(r.row(4).substr(0, 6), "$GPZDA");
  EXPECT_EQ(r.morb().gps_state.echo_row, 5);
  EXPECT_EQ(r.rig.speaker.tones, 0);
  EXPECT_EQ(r.row(1).substr(0, 8), "        ");  // the exit hint is cleared again
  EXPECT_FALSE(r.port->is_open);
}

// A clock kept by a time daemon: the reading ends as a setting would, the clock
// is never stepped, and its difference from the receiver stands in the place of
// "PC clock SET"; beyond 2 s it is a warning.
TEST(GpsSetClock, AKeptClockIsNeverSetAndShowsItsDifference) {
  // The difference is taken when the setting would be made, a little after the
  // receiver's second began: the whole seconds and the words are sure.
  const struct {
    int64_t receiver_ahead_s;
    const char* before;  // the text up to the fraction of the difference
    const char* after;
  } cases[] = {
      {20, " WARNING: PC clock 19.", " s behind the time read, not set (time daemon)"},
      {2, " PC clock kept by its daemon, not set: 1.", " s behind the time read"},
      {-120, " WARNING: PC clock 120.", " s ahead of the time read, not set (time daemon)"},
  };
  for (const auto& c : cases) {
    Settings kept;
    kept.clock_mode = Settings::ClockMode::External;
    GpsRig r(2, kRmcName, kept);
    r.morb().console.trace.open(ChannelDevice::Printer);
    const int64_t pc_us = r.clock().utc_us();
    r.feed(10, -c.receiver_ahead_s, all_three);
    int16_t status = 9;
    read_gps(r, kGpsInteractive, status);
    EXPECT_EQ(status, 0) << c.receiver_ahead_s;
    EXPECT_EQ(r.clock().set_count, 0) << c.receiver_ahead_s;
    EXPECT_TRUE(r.morb().gps_state.clock_set) << c.receiver_ahead_s;
    EXPECT_GT(r.clock().utc_us(), pc_us) << "only the time spent reading";
    EXPECT_LT(r.clock().utc_us(), pc_us + 2 * kSecondUs);
    // On the row under the reading's own line, in place of "PC clock SET".
    const std::string row8 = r.row(8);
    EXPECT_EQ(row8.substr(0, std::string(c.before).size()), c.before) << row8;
    EXPECT_EQ(row8.substr(std::string(c.before).size() + 1, std::string(c.after).size()), c.after) << row8;
    EXPECT_EQ(r.rig.screen.dump().find("PC clock SET"), std::string::npos);
    const bool warned = r.rig.printer.output.find(c.after) != std::string::npos;
    EXPECT_EQ(warned, c.before[1] == 'W') << r.rig.printer.output;
  }
}

TEST(GpsSetClock, GgaWithoutZdaReadsUntilTheLimitAndSaysWhatIsMissing) {
  GpsRig r(2, kGgaName);
  r.feed(200, 0, [](int64_t s) { return std::vector<std::string>{gga(s), "$GPGSV,1,1,00*79"}; });
  const int64_t start = r.clock().monotonic_us();
  r.rig.keyboard.press('x', false, start + 190 * kSecondUs);
  int16_t status = 0;
  read_gps(r, kGpsInteractive, status);
  EXPECT_EQ(status, value_of(kGpsNotSet));
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_EQ(r.row(9).substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: no RMC or ZDA sentence gives the date.");
  EXPECT_EQ(r.rig.speaker.tones, 1);  // and the key wait
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
  EXPECT_EQ(r.morb().position.latitude, 0.0f);
  EXPECT_EQ(r.morb().position.longitude, 0.0f);
  // The session's limit, then the key.
  EXPECT_GE(r.clock().monotonic_us() - start, 180 * kSecondUs);
  EXPECT_LT(r.clock().monotonic_us() - start, 191 * kSecondUs);
}

TEST(GpsSetClock, GgaTimeOfDayGoesOnTheZdaDateOrThePcDate) {
  // The receiver is a day less a minute ahead: 2027-01-01 11:59:00 against the
  // PC's 2026-12-31 12:00:00, a step within the bound of a quiet reading.
  const int64_t ahead = 86400 - 60;
  const struct {
    int16_t kind;
    const char* name;
    int64_t set_to;  // seconds after the PC clock at the start
  } cases[] = {
      {2, kGgaName, ahead},        // kind 2 always reads ZDA
      {7, kGgaName, ahead},        // kind 7 with "ZDA" in the name
      {7, "Receiver GGA", ahead},  // kind 7 without: the date of what the receiver sends
      {7, "Receiver RMC", ahead},  // RMC carries its own date
  };
  for (const auto& c : cases) {
    GpsRig r(c.kind, c.name);
    const int64_t pc = r.pc_s();
    r.feed(5, -ahead, all_three);
    if (c.kind == 7) {  // and a receiver that sends no date: the PC's own
      GpsRig g(c.kind, c.name);
      g.feed(70, -ahead, [](int64_t s) { return std::vector<std::string>{gga(s)}; });
      const bool time_of_day = std::string(c.name) == "Receiver GGA";
      EXPECT_EQ(g.read(kGpsQuiet), time_of_day ? 0 : value_of(kGpsNotSet)) << c.name;
      if (time_of_day) {
        EXPECT_EQ(g.pc_s(), pc - 60) << c.name;
      }
    }
    int16_t status = 0;
    read_gps(r, kGpsQuiet, status);
    EXPECT_EQ(status, 0) << c.kind << c.name;
    EXPECT_EQ(r.morb().clock_record.work_seconds, pc + c.set_to) << c.kind << c.name;
    EXPECT_EQ(r.pc_s(), pc + c.set_to) << c.kind << c.name;
  }
}

TEST(GpsSetClock, NoUsableFixSetsNothingAndSaysSo) {
  const int64_t noon = test::kDayStartS + 43200;
  const struct {
    const char* name;
    std::string sentence;
  } cases[] = {
      // The receiver time equals the PC clock: still no "PC clock SET".
      {"Receiver GGA", gga(noon, 0)},
      {"Receiver GGA", gga(noon, 6)},  // dead reckoning
      {"Receiver GGA", gga(noon, 8)},  // a receiver's demonstration mode
      {"Receiver RMC", rmc(noon, 'V')},
  };
  for (const auto& c : cases) {
    GpsRig r(7, c.name);
    r.morb().position.latitude = 12.0f;
    r.morb().position.longitude = 34.0f;
    r.feed(200, 0, [&](int64_t) { return std::vector<std::string>{c.sentence}; });
    r.rig.keyboard.press('x', false, r.clock().monotonic_us() + 190 * kSecondUs);
    int16_t status = 9;
    read_gps(r, kGpsInteractive, status);
    EXPECT_EQ(status, value_of(kGpsNotSet)) << c.sentence;
    EXPECT_EQ(r.morb().gps_state.fix, 0) << c.sentence;
    EXPECT_EQ(r.clock().set_count, 0) << c.sentence;
    EXPECT_EQ(r.morb().position.latitude, 0.0f) << c.sentence;
    EXPECT_EQ(r.morb().position.longitude, 0.0f) << c.sentence;
    EXPECT_EQ(r.row(9).substr(0, 10), std::string(10, ' ')) << c.sentence;
    EXPECT_EQ(r.row(7).substr(64, 12), std::string(12, ' ')) << c.sentence;
    EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: the receiver has no usable fix.") << c.sentence;
    EXPECT_EQ(r.rig.keyboard.left(), 0u) << c.sentence;
  }
}

TEST(GpsSetClock, TheReceiverMayLagThePcClockByFiveMinutesAtMost) {
  for (int64_t lag : {299, 300, 301}) {
    GpsRig r(7, "Receiver RMC");
    const int64_t pc = r.pc_s();
    r.send(r.clock().monotonic_us() + 100000, {rmc(pc - lag)});  // then silence
    int16_t status = 0;
    read_gps(r, kGpsQuiet, status);
    if (lag <= 300) {
      EXPECT_EQ(status, 0) << lag;
      EXPECT_EQ(r.pc_s(), pc - lag) << lag;
    } else {
      // A new attempt follows, which finds the receiver silent.
      EXPECT_EQ(status, kLineTimeout) << lag;
      EXPECT_EQ(r.clock().set_count, 0) << lag;
    }
  }
}

TEST(GpsSetClock, PcClockTenMinutesAheadRepeatsUntilEscInteractively) {
  GpsRig r(7, "Receiver RMC");
  r.feed(100, 600, all_three);
  const int64_t start = r.clock().monotonic_us();
  r.press_esc_at(start + 30 * kSecondUs);
  r.rig.keyboard.press('x', false, start + 60 * kSecondUs);
  int16_t status = 0;
  read_gps(r, kGpsInteractive, status);
  EXPECT_EQ(status, kLineEscape);
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_LT(r.morb().gps_state.last_time + 300, r.morb().clock_record.pc_seconds);
}

TEST(GpsSetClock, QuietlyTheImplausibleReceiverIsGivenUpAtTheLimit) {
  GpsRig r(2, kRmcName);
  r.morb().console.trace.open(ChannelDevice::Printer);
  r.feed(400, 600, all_three);
  const int64_t start = r.clock().monotonic_us();
  int16_t status = 9;
  read_gps(r, kGpsQuiet, status);
  EXPECT_EQ(status, value_of(kGpsNotSet));
  // Why, in the trace: the last reading against the PC clock.
  const std::string& trace = r.rig.printer.output;
  EXPECT_NE(trace.find(" GPS: PC clock not set: the receiver time is not plausible.\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find(" GPS: Receiver 2026-12-31 11:50:5"), std::string::npos) << trace;  // the last epoch read
  EXPECT_NE(trace.find("difference -600 s\r\n"), std::string::npos) << trace;
  EXPECT_EQ(r.morb().gps_state.fix, 0);
  EXPECT_EQ(r.clock().set_count, 0);
  const int64_t took = r.clock().monotonic_us() - start;
  EXPECT_GE(took, 60 * kSecondUs);
  EXPECT_LT(took, 63 * kSecondUs);
  EXPECT_EQ(r.row(2).substr(0, 6), "      ");  // no echo when quiet
  EXPECT_EQ(r.row(9).substr(0, 6), "      ");
  EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: the receiver time is not plausible.");
}

TEST(GpsSetClock, NotSetWithinTwoMinutesOfMidnight) {
  GpsRig r(2, kRmcName);
  r.clock().set_utc((test::kDayStartS + 23 * 3600 + 59 * 60) * kSecondUs);  // 23:59:00
  r.clock().set_count = 0;
  r.feed(5, -10, all_three);  // the receiver says 23:59:10
  r.rig.keyboard.press('x', false, r.clock().monotonic_us() + 30 * kSecondUs);
  int16_t status = 0;
  read_gps(r, kGpsInteractive, status);
  EXPECT_EQ(status, value_of(kGpsNotSet));
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_EQ(r.row(7).substr(64, 12), std::string(12, ' '));
  EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: within two minutes of midnight (23:58 to 00:02).");
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
}

TEST(GpsSetClock, KindFiveOpensAndClosesThePortAndReadsNothing) {
  GpsRig r(5, kRmcName);
  r.morb().position.latitude = 5.0f;
  r.feed(5, -20, all_three);
  r.rig.keyboard.press('x', false, r.clock().monotonic_us() + 30 * kSecondUs);
  int16_t status = 3;
  read_gps(r, kGpsInteractive, status);
  EXPECT_EQ(status, value_of(kGpsNotSet));  // gps_open left 0: the clock was not set
  EXPECT_EQ(trimmed(r.row(11)), "PC clock not set: receiver kind 5 reads nothing.");
  EXPECT_EQ(r.port->opens, 1);
  EXPECT_FALSE(r.port->is_open);
  EXPECT_EQ(r.morb().gps_state.fix, 0);
  EXPECT_EQ(r.morb().position.latitude, 0.0f);
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_EQ(r.row(2).substr(0, 6), "      ");
}

TEST(GpsSetClock, KindsWithoutAReceiverSayTheClockWasNotSet) {
  for (int16_t kind : {0, -1, 9}) {
    GpsRig r(kind, kRmcName);
    int16_t status = 42;  // a failure already there stays
    status = value_of(gps_set_clock(r.morb(), kGpsQuiet, status_of(status)));
    EXPECT_EQ(status, 42) << kind;
    EXPECT_EQ(r.morb().gps_state.fix, 0) << kind;
    status = 0;
    status = value_of(gps_set_clock(r.morb(), kGpsQuiet, status_of(status)));
    EXPECT_EQ(status, value_of(kGpsNotSet)) << kind;
  }
}

TEST(GpsSetClock, TheSixthEchoOverwritesTheFirstOnRowTwo) {
  GpsRig r(2, kGgaName);
  r.feed(20, 0, [](int64_t s) { return std::vector<std::string>{gga(s)}; });
  const int64_t start = r.clock().monotonic_us();
  r.press_esc_at(start + 5 * kSecondUs + 500000);  // after the sixth sentence
  r.rig.keyboard.press('x', false, start + 30 * kSecondUs);
  int16_t status = 0;
  read_gps(r, kGpsInteractive, status);
  const int64_t first = test::kDayStartS + 12 * 3600;
  EXPECT_EQ(r.row(2).substr(0, gga(first + 5).size()), gga(first + 5));
  EXPECT_EQ(r.row(6).substr(0, gga(first + 4).size()), gga(first + 4));
  EXPECT_EQ(r.morb().gps_state.echo_row, 3);
}

TEST(GpsSetClock, SilentReceiverFailsWithTheMessageAndAKeyWait) {
  GpsRig r(2, kGgaName);
  const int64_t start = r.clock().monotonic_us();
  r.rig.keyboard.press('x', false, start + 7 * kSecondUs);
  int16_t status = 0;
  read_gps(r, kGpsInteractive, status);
  EXPECT_EQ(status, kLineTimeout);
  // The GGA read and then the ZDA read each wait 3 s.
  EXPECT_EQ(r.row(9).substr(0, 44), kFailed);
  EXPECT_EQ(r.rig.speaker.tones, 1);
  EXPECT_NE(r.rig.screen.dump().find("Hit any key to continue>"), std::string::npos) << r.rig.screen.dump();
  EXPECT_EQ(r.rig.keyboard.left(), 0u);
}

TEST(GpsSetClock, QuietlyASilentReceiverFailsAfterOneLineWait) {
  GpsRig r(2, kGgaName);
  const int64_t start = r.clock().monotonic_us();
  int16_t status = 0;
  read_gps(r, kGpsQuiet, status);
  EXPECT_EQ(status, kLineTimeout);
  // 3 s for a line, then the reason stands for the message delay.
  EXPECT_EQ(r.clock().monotonic_us() - start, 3 * kSecondUs + 500000);
  EXPECT_EQ(r.row(9).substr(0, 44), kFailed);
  EXPECT_EQ(r.rig.speaker.tones, 0);
}

TEST(GpsSetClock, AReceiverDeviceThatCanNotBeOpenedIsNamedUnderTheFailure) {
  GpsRig r(2, kGgaName);
  r.port->open_error = "/dev/ttyS0 is held by another program";
  int16_t status = 0;
  read_gps(r, kGpsQuiet, status);
  EXPECT_EQ(status, kLineTimeout);
  EXPECT_EQ(r.row(9).substr(0, 44), kFailed);
  EXPECT_NE(r.row(10).find("held by another program"), std::string::npos) << r.row(10);
}

TEST(GpsSetClock, AnUnreadableWantedSentenceEndsWithItsLength) {
  GpsRig r(7, "Receiver RMC");
  // A fix whose date field is cut.
  const std::string bad = test::nmea("GPRMC,120000.00,A,4807.038,N,01131.000,W,000.0,000.0,3112,,");
  r.feed(70, 0, [&](int64_t) { return std::vector<std::string>{bad}; });
  int16_t status = 0;
  read_gps(r, kGpsQuiet, status);
  EXPECT_EQ(status, int16_t(bad.size()));
  EXPECT_EQ(r.morb().gps_state.fix, 0);
  EXPECT_EQ(r.clock().set_count, 0);
}

TEST(GpsClockLinkTest, QuietSettingForTheStatusRead) {
  GpsRig r(2, kRmcName);
  QuietGpsClock gps_clock(r.morb());
  r.morb().gps_clock = &gps_clock;
  const int64_t pc = r.pc_s();
  r.feed(1, -30, all_three);  // one second of sentences, then silence
  r.morb().gps_clock->set_clock_quietly();
  EXPECT_TRUE(r.morb().gps_clock->took_time());
  EXPECT_EQ(r.pc_s(), pc + 30);
  EXPECT_FALSE(r.port->is_open);
  EXPECT_EQ(r.row(2).substr(0, 6), "      ");
  EXPECT_EQ(r.row(7).substr(64, 12), std::string(12, ' '));
  // A reading that fails clears the flag again.
  r.morb().gps_clock->set_clock_quietly();
  EXPECT_FALSE(r.morb().gps_clock->took_time());
}

}  // namespace
}  // namespace morb
