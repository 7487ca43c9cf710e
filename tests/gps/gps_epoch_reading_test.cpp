// The receiver's stream read by epochs over the in-memory port in virtual time:
// what one-sentence-at-a-time reading got wrong with receivers of today.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gps/gps_reading.hpp"
#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::gga;
using test::kSecondUs;
using test::nmea;
using test::rmc;
using test::zda;
using Sentences = std::vector<std::string>;

std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

// The second's sentences as an RTK receiver writes them: eight-digit minute
// fractions take GGA past the 82 characters of NMEA, with a good checksum.
std::string rtk_gga(int64_t s) {
  const test::UtcParts p = test::parts_of(s);
  char b[160];
  std::snprintf(b, sizeof b,
                "GNGGA,%02d%02d%02d.00,4807.03812345,N,01131.00012345,W,4,12,0.6,545.4123,M,46.9123,M,1.0,0000",
                p.hour, p.minute, p.second);
  return nmea(b);
}

TEST(GpsEpochs, EachReceiverOfTodayGivesTheTimeOfItsSecond) {
  const struct {
    const char* legend;
    int16_t kind;
    const char* name;
    std::function<Sentences(int64_t)> make;
  } cases[] = {
      // A ZDA of another second never pairs with the RMC: each RMC carries its date.
      {"ZDA three seconds off", 2, "Receiver RMC   ZDA", [](int64_t s) { return Sentences{rmc(s), zda(s + 3)}; }},
      // Longer than NMEA allows, its checksum right: read.
      {"RTK GGA of 90 characters", 7, "Receiver GGA", [](int64_t s) { return Sentences{rtk_gga(s)}; }},
      // A first GGA without a fix is followed by the next seconds.
      {"no fix for 5 s", 2, "Receiver GGA   ZDA",
       [](int64_t s) {
         return Sentences{gga(s, s % 60 < 5 ? 0 : 1), zda(s)};
       }},
      // Sentences from another talker and a maker's own between those it needs.
      {"multi-GNSS", 2, "Receiver RMC   ZDA",
       [](int64_t s) {
         std::string r = rmc(s), z = zda(s);
         return Sentences{"$PSTMANTENNASTATUS,0*58", nmea("GN" + r.substr(3, r.find('*') - 3)),
                          "$GLGSV,1,1,00*65", nmea("GN" + z.substr(3, z.find('*') - 3))};
       }},
  };
  for (const auto& c : cases) {
    GpsRig r(c.kind, c.name);
    r.morb().console.trace.open(ChannelDevice::Printer);
    const int64_t pc = r.pc_s();
    r.clock().set_utc((pc - 20) * kSecondUs);  // the PC clock 20 s slow; the receiver starts at :00
    r.clock().set_count = 0;
    r.feed(30, -20, c.make);
    EXPECT_EQ(r.read(kGpsQuiet), 0) << c.legend << "\n" << r.rig.printer.output;
    EXPECT_EQ(r.morb().gps_state.fix > 0, true) << c.legend;
    // To the receiver's clock, the fake clock's own time, whichever second was read.
    EXPECT_NEAR(double(r.clock().utc_us()), double(r.clock().host_utc_us()), 1e6) << c.legend;
    EXPECT_GT(r.clock().set_count, 0) << c.legend;
  }
}

TEST(GpsEpochs, AReadingSetAfterRefusalsLeavesNoRefusalBesidePcClockSet) {
  GpsRig r(7, "Receiver RMC");
  const int64_t pc = r.pc_s();
  const int64_t now = r.clock().monotonic_us();
  // Three seconds ten minutes behind, then the right time.
  for (int k = 0; k < 10; ++k)
    r.send(now + 100000 + k * kSecondUs, {rmc(pc + k - (k < 3 ? 600 : 0))});
  EXPECT_EQ(r.read(kGpsInteractive), 0);
  EXPECT_EQ(r.row(7).substr(64, 12), "PC clock SET");
  for (int row = 11; row <= 13; ++row) EXPECT_EQ(trimmed(r.row(row)), "") << row;
}

// A second is judged when the receiver's next cycle begins half a second or more
// after it, not only when the next second's time comes (a receiver that sends
// other sentences between its seconds).
TEST(GpsEpochs, ASecondIsJudgedWhenTheNextCycleBegins) {
  GpsRig r(2, "Receiver RMC   ZDA");
  r.morb().console.trace.open(ChannelDevice::Printer);
  const int64_t pc = r.pc_s();
  const int64_t now = r.clock().monotonic_us();
  for (int k = 0; k < 5; ++k) {
    r.send(now + 50000 + k * kSecondUs, {rmc(pc + 20 + k)});
    r.send(now + 700000 + k * kSecondUs, {"$GPGSV,1,1,00*79"});
  }
  EXPECT_EQ(r.read(kGpsQuiet), 0);
  EXPECT_NE(r.rig.printer.output.find(" line_ms=6"), std::string::npos) << r.rig.printer.output;
}

TEST(GpsEpochs, TheEchoStaysOnItsRow) {
  GpsRig r(7, "Receiver GGA");
  r.feed(3, 0, [](int64_t s) { return Sentences{rtk_gga(s)}; });
  r.rig.screen.go_to(3, 1);
  r.rig.screen.write_plain("ROW3");
  r.morb().gps_state.echo_row = 2;
  // The echo is 80 columns: row 3 keeps its first characters.
  const GpsLink link = r.link();
  GpsLink l = link;
  gps_echo(l, rtk_gga(test::kDayStartS));
  EXPECT_EQ(r.row(2), rtk_gga(test::kDayStartS).substr(0, 80));
  EXPECT_EQ(r.row(3).substr(0, 4), "ROW3");
  gps_echo(l, "$GPGSV,1,1,00*79");
  EXPECT_EQ(trimmed(r.row(3)), "$GPGSV,1,1,00*79") << "a short line blanks the rest of its row";
}

TEST(GpsEpochs, ASentenceOfLineNoiseNeverSetsTheClock) {
  GpsRig r(7, "Receiver RMC");
  const int64_t pc = r.pc_s();
  // A minute changed by noise (a time that would be taken), the checksum left as it was.
  r.feed(70, 0, [](int64_t s) {
    std::string bad = rmc(s);
    bad[10] = bad[10] == '1' ? '2' : '1';
    return Sentences{bad};
  });
  EXPECT_EQ(r.read(kGpsQuiet), value_of(kGpsNotSet));
  EXPECT_EQ(r.clock().set_count, 0);
  EXPECT_EQ(r.pc_s(), pc + 60);  // the reading's minute passed, nothing more
}

// A receiver whose burst for a second begins L ms after that second (its start
// bit), each character taking its time on the line: the PC clock is set L behind
// the true time, and right once the delay is configured; a fraction in the time
// is kept; an epoch whose burst began before the port opened gives no time.
TEST(GpsEpochTiming, TheClockIsSetToTheStartOfTheBurstLessTheReceiversDelay) {
  struct Case {
    const char* legend;
    int rate;
    int64_t delay_ms;        // the burst's start bit after the second it names
    int32_t offset_ms;       // [gps] offset_ms
    int64_t fraction_ms = 0;  // the time field's fraction: the burst comes that much later
    bool open_in_burst = false;  // the port opens 10 characters into the first burst (its GSV)
    int16_t kind = 2;             // 1: the receiver card on the bus
  } cases[] = {
      {"4800, L = 50", 4800, 50, 0},
      {"4800, L = 300", 4800, 300, 0},
      {"4800, L = 700", 4800, 700, 0},
      {"19200, L = 50", 19200, 50, 0},
      {"4800, L = 300, offset 300", 4800, 300, 300},
      {"19200, L = 700, offset 700", 19200, 700, 700},
      {"a fraction of .30", 4800, 50, 50, 300},
      {"opened in the first burst", 4800, 50, 50, 0, true},
      {"the card, L = 300", 4800, 300, 0, 0, false, 1},
      {"the card, L = 300, offset 300", 4800, 300, 300, 0, false, 1},
  };
  for (const auto& c : cases) {
    GpsRig r(c.kind, "Receiver RMC   ZDA");
    r.morb().console.trace.open(ChannelDevice::Printer);
    r.morb().gps.gps_rate = int16_t(c.rate);
    r.morb().settings.gps.offset_ms = c.offset_ms;
    const int64_t char_us = 10 * kSecondUs / c.rate;
    // True time is the host's (no setting moves it); the PC clock starts 20 s slow.
    const int64_t mono_minus_true = r.clock().monotonic_us() - r.clock().host_utc_us();
    r.clock().set_utc(r.clock().utc_us() - 20 * kSecondUs);
    // The first second whose burst is still to come (within a second: the card is
    // given up after one silent second).
    const int64_t first_s = (r.clock().host_utc_us() - (c.delay_ms + c.fraction_ms) * 1000) / kSecondUs + 1;
    int64_t first_start_bit = 0;
    for (int k = 0; k < 10; ++k) {
      const int64_t s = first_s + k;
      std::string fix = rmc(s);
      if (c.fraction_ms > 0) {
        std::string body = fix.substr(1, fix.find('*') - 1);
        body.replace(12, 3, fmt::format(".{:02}", c.fraction_ms / 10));
        fix = nmea(body);
      }
      const int64_t start_bit = (s * 1000 + c.fraction_ms + c.delay_ms) * 1000 + mono_minus_true;
      if (k == 0) first_start_bit = start_bit;
      // Each character's last bit is in one character time after its start bit.
      const std::string burst = "$GPGSV,1,1,00*79\r\n" + fix + "\r\n" + zda(s) + "\r\n";
      if (c.kind == 1) r.card->send_at(start_bit + char_us, burst, char_us);
      else r.port->send_at(start_bit + char_us, burst, char_us);
    }
    if (c.open_in_burst) r.clock().advance_us(first_start_bit + 10 * char_us - r.clock().monotonic_us());
    EXPECT_EQ(r.read(kGpsQuiet), 0) << c.legend;
    const int64_t error_us = r.clock().utc_us() - r.clock().host_utc_us();
    EXPECT_NEAR(double(error_us), double(-(c.delay_ms - c.offset_ms) * 1000), double(char_us)) << c.legend;
    // A burst opened into is never the one placed: the next second's is.
    if (c.open_in_burst) {
      EXPECT_EQ(r.morb().gps_state.last_time, first_s + 1) << c.legend;
    }
  }
}

}  // namespace
}  // namespace morb
