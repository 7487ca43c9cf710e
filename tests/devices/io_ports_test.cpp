#include "devices/io_ports.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "devices/pty_pair.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

// Waits (really, briefly) until the status register says a byte is waiting.
bool byte_waiting(BusCard& card) {
  for (int i = 0; i < 200; ++i) {
    uint8_t status = 0;
    if (!card.read_register(1, status)) return false;
    if (status & kCardByteWaiting) return true;
    usleep(1000);
  }
  return false;
}

TEST(CharDeviceCard, TheDevicesBytesThroughTheStatusAndDataRegisters) {
  PtyPair pair;
  std::string error;
  ASSERT_TRUE(pair.open(error)) << error;
  CharDeviceCard card(pair.slave_path());
  ASSERT_TRUE(card.open(error)) << error;
  uint8_t value = 0xEE;
  ASSERT_TRUE(card.read_register(1, value));
  EXPECT_EQ(value, 0);  // nothing yet
  ASSERT_TRUE(pair.write("$A"));
  std::string got;
  while (got.size() < 2 && byte_waiting(card)) {
    ASSERT_TRUE(card.read_register(0, value));
    got += char(value);
  }
  EXPECT_EQ(got, "$A");
  ASSERT_TRUE(card.read_register(1, value));
  EXPECT_EQ(value, 0);
  pair.close();  // the far end goes away
  bool working = true;
  for (int i = 0; i < 200 && working; ++i) {
    working = card.read_register(1, value);
    usleep(1000);
  }
  EXPECT_FALSE(working);
}

TEST(IoPorts, ACardThatCanNotBeOpenedReadsAsSilentAndIsTriedAgainAfterASecond) {
  test::TempDir dir;
  const std::string path = dir.file("gps-card");
  test::FakeClock clock;
  Settings settings;
  settings.ports[0x280] = path;
  IoPorts io(clock, settings);
  int16_t value = 99;
  io.port_in(0x281, value);
  EXPECT_EQ(value, 0);
  EXPECT_NE(io.error(0x280).find(path), std::string::npos) << io.error(0x280);
  io.port_in(0x2A0, value);  // nothing mapped there at all
  EXPECT_EQ(value, 0);

  // The device appears; it is opened once a second has passed since the failure.
  PtyPair pair;
  std::string error;
  ASSERT_TRUE(pair.open(error)) << error;
  ASSERT_EQ(symlink(pair.slave_path().c_str(), path.c_str()), 0);
  ASSERT_TRUE(pair.write("$"));
  usleep(20000);
  clock.advance_ms(999);
  io.port_in(0x281, value);
  EXPECT_EQ(value, 0);
  clock.advance_ms(1);
  for (int i = 0; i < 200 && value == 0; ++i) {
    io.port_in(0x281, value);
    usleep(1000);
  }
  EXPECT_EQ(value, kCardByteWaiting);
  io.port_in(0x280, value);
  EXPECT_EQ(value, '$');
  EXPECT_EQ(io.error(0x280), "");
}

}  // namespace
}  // namespace morb
