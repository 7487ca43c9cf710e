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
  SystemClock clock;
  CharDeviceCard card(pair.slave_path(), clock);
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
  value = io.port_in(0x281);
  EXPECT_EQ(value, 0);
  EXPECT_NE(io.error(0x280).find(path), std::string::npos) << io.error(0x280);
  value = io.port_in(0x2A0);  // nothing mapped there at all
  EXPECT_EQ(value, 0);

  // The device appears; it is opened once a second has passed since the failure.
  PtyPair pair;
  std::string error;
  ASSERT_TRUE(pair.open(error)) << error;
  ASSERT_EQ(symlink(pair.slave_path().c_str(), path.c_str()), 0);
  ASSERT_TRUE(pair.write("$"));
  usleep(20000);
  clock.advance_ms(999);
  value = io.port_in(0x281);
  EXPECT_EQ(value, 0);
  clock.advance_ms(1);
  for (int i = 0; i < 200 && value == 0; ++i) {
    value = io.port_in(0x281);
    usleep(1000);
  }
  EXPECT_EQ(value, kCardByteWaiting);
  value = io.port_in(0x280);
  EXPECT_EQ(value, '$');
  EXPECT_EQ(io.error(0x280), "");
}

// A card that can only be looked at (no device to wait on), its byte due at a
// virtual time.
class LookedAtCard : public BusCard {
 public:
  LookedAtCard(test::FakeClock& clock, int64_t due_us) : clock_(clock), due_us_(due_us) {}
  std::string name() const override { return "looked-at card"; }
  bool open(std::string&) override { return true; }
  void close() override {}
  bool read_register(int offset, uint8_t& value) override {
    ++looks;
    const bool due = clock_.monotonic_us() >= due_us_;
    value = offset == 1 ? (due ? kCardByteWaiting : 0) : (due ? '$' : 0);
    return true;
  }
  int looks = 0;

 private:
  test::FakeClock& clock_;
  int64_t due_us_;
};

TEST(IoPorts, WaitingForAByteLooksAtACardTwentyFiveTimesASecond) {
  const struct {
    int64_t due_after_us;
    bool arrives;
    int64_t waited_us;
    int looks;
  } cases[] = {
      {2000000, false, 1000000, 25},  // the whole second, once every 40 ms
      {60000, true, 80000, 3},        // seen at the next look after it came
      {0, true, 0, 1},
  };
  for (const auto& c : cases) {
    test::FakeClock clock;
    Settings settings;
    IoPorts io(clock, settings);
    auto card = std::make_shared<LookedAtCard>(clock, clock.monotonic_us() + c.due_after_us);
    io.plug(0x280, card);
    const int64_t start = clock.monotonic_us();
    EXPECT_EQ(io.wait_for_byte(0x280, 1000), c.arrives) << c.due_after_us;
    EXPECT_EQ(clock.monotonic_us() - start, c.waited_us) << c.due_after_us;
    EXPECT_EQ(card->looks, c.looks) << c.due_after_us;
  }
  // No card at all: silent for the whole time.
  test::FakeClock clock;
  Settings settings;
  IoPorts io(clock, settings);
  const int64_t start = clock.monotonic_us();
  EXPECT_FALSE(io.wait_for_byte(0x2A0, 1000));
  EXPECT_EQ(clock.monotonic_us() - start, 1000000);
}

}  // namespace
}  // namespace morb
