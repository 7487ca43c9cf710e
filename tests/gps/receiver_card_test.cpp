/*
 * Checks the reading of NMEA sentences from a receiver card, first one line at a time, then as a
 * whole clock setting. Bytes are scheduled on the rig's fake card against a virtual monotonic
 * clock, so both the result and the exact time each read takes can be compared. The last test
 * passes one status through opening and clock setting, then closes before looking at the clock,
 * port and screen.
 */
#include "gps/receiver_card.hpp"

#include <gtest/gtest.h>

#include <string>

#include "devices/line_helpers.hpp"
#include "gps/gps_reading.hpp"
#include "gps/gps_test_rig.hpp"

namespace morb {
namespace {

using test::GpsRig;
using test::kSecondUs;

TEST(CardReadLine, ReadsOneSentenceFromTheDollarToTheCarriageReturn) {
  const struct {
    const char* legend;
    // Byte k, counted from 0, arrives k ms after the start: in the first case the carriage return
    // is byte 10, hence 10 ms.
    std::string bytes;
    size_t capacity;
    // Negative when the line ended without a carriage return: -10 for a full line, -3 for three
    // characters and then a silence.
    int16_t count;
    std::string line;  // without the blanks after it
    // The one-second silence counts from the last byte, even a skipped one: 6 ms + 1 s without a
    // dollar.
    int64_t took_us;   // from the first byte on
  } cases[] = {
      {"leading bytes skipped", "ab$GPGGA,1\r\n", 20, 8, "$GPGGA,1", 10 * 1000},
      {"control and high bytes dropped", "$A\x01\xff\x7f" "B\r", 20, 3, "$AB", 6 * 1000},
      {"a second dollar is kept", "$A$B\r", 20, 4, "$A$B", 4 * 1000},
      {"line full", "$123456789ABC\r", 10, -10, "$123456789", 9 * 1000},
      {"cut short by a silence", "$AB", 20, -3, "$AB", 2 * 1000 + 1000 * 1000},
      {"silence", "", 20, kLineTimeout, "", 1000 * 1000},
      {"no dollar ever", "GPGGA\r\n", 20, kLineTimeout, "", 6 * 1000 + 1000 * 1000},
  };
  for (const auto& c : cases) {
    GpsRig r(1);
    const int64_t start = r.clock().monotonic_us();
    r.card->send_at(start, c.bytes, 1000);
    GpsLink link = r.link();
    // The '#' filling shows that the read blanks the rest of the buffer itself.
    std::string line(c.capacity, '#');
    const int16_t count = card_read_line(link, std::span<char>(line.data(), line.size()));
    EXPECT_EQ(count, c.count) << c.legend;
    std::string expected = c.line;
    expected.resize(c.capacity, ' ');
    EXPECT_EQ(line, expected) << c.legend;
    EXPECT_EQ(r.clock().monotonic_us() - start, c.took_us) << c.legend;
  }
}

TEST(CardReadLine, EscEndsTheReadAndAMissingCardIsSilent) {
  {
    // ESC is looked at before each byte is waited for.
    GpsRig r(1);
    const int64_t start = r.clock().monotonic_us();
    r.card->send_at(start, "$ABCDEFGHIJ", 100000);
    r.press_esc_at(start + 250000);
    GpsLink link = r.link();
    std::string line(20, ' ');
    const int16_t count = card_read_line(link, std::span<char>(line.data(), line.size()));
    EXPECT_EQ(count, kLineEscape);
    // ESC at 250 ms falls within the wait for the byte due at 300 ms, so it is noticed only after
    // that byte.
    EXPECT_EQ(r.clock().monotonic_us() - start, 300000);
  }
  {
    GpsRig r(1);
    r.morb().gps.gps_card_base = 0x2A0;  // nothing there, nor in the settings
    GpsLink link = r.link();
    std::string line(20, ' ');
    const int16_t count = card_read_line(link, std::span<char>(line.data(), line.size()));
    EXPECT_EQ(count, kLineTimeout);
  }
}

TEST(CardReading, KindOneReadsRmcAndZdaFromTheCardWithoutASerialPort) {
  GpsRig r(1, "CardNMEA RMC   ZDA");
  const int64_t pc = r.pc_s();
  const int64_t now = r.clock().monotonic_us();
  // Burst k names the second pc + 40 + k, so a clock set from a later burst would fail the check
  // for pc + 40.
  for (int k = 0; k < 5; ++k) {
    std::string burst;
    for (const auto& s : {test::rmc(pc + 40 + k), test::gga(pc + 40 + k), test::zda(pc + 40 + k)})
      burst += s + "\r\n";
    r.card->send_at(now + 100000 + k * kSecondUs, burst, 1000);
  }
  int16_t status = 7;
  status = value_of(gps_open(r.morb(), status_of(status)));
  EXPECT_EQ(status, 7);  // the card needs no port
  status = value_of(gps_set_clock(r.morb(), kGpsInteractive, status_of(status)));
  gps_close(r.morb());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(r.pc_s(), pc + 40);
  EXPECT_EQ(r.port->opens, 0);
  EXPECT_EQ(r.row(7).substr(64, 12), "PC clock SET");
  EXPECT_EQ(r.row(2).substr(0, 6), "$GPRMC");
}

}  // namespace
}  // namespace morb
