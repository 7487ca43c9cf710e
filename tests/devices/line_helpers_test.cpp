#include "devices/line_helpers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/fakes.hpp"
#include "support/memory_port.hpp"

namespace morb::test {
namespace {

struct LineTest : ::testing::Test {
  LineTest() {
    rig.morb.com.plug(0x3F8, dev);
    rig.morb.com.com_set_line(0, 1200, 4, 1, 8);
    rig.morb.com.com_open(0);
    rig.morb.com.com_set_dtr(0, 1);
    start = rig.clock.monotonic_us();
  }
  int64_t elapsed_ms() { return (rig.clock.monotonic_us() - start) / 1000; }
  int16_t waiting() {
    return rig.morb.com.com_rx_count(0);
  }
  int64_t at(int64_t ms) const { return start + ms * 1000; }

  Rig rig;
  std::shared_ptr<MemoryPort> dev = MemoryPort::attach(rig.clock);
  int64_t start = 0;
};

struct Burst {
  int64_t at_ms;
  std::string bytes;
  int64_t gap_ms = 0;
};

struct ReadCase {
  const char* legend;
  std::vector<Burst> script;
  int capacity;
  int16_t result;
  std::string buffer;  // the whole buffer afterwards; blanks are padded on
  int16_t left;        // entries still waiting in the driver
  int64_t elapsed_ms;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.legend; }

class LineRead : public LineTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LineRead, Table) {
  const ReadCase& c = GetParam();
  for (const Burst& b : c.script) dev->send_at(at(b.at_ms), b.bytes, b.gap_ms * 1000);
  std::vector<char> buffer(size_t(c.capacity), '#');
  const int16_t result = line_read(rig.morb.serial, 0, buffer);
  EXPECT_EQ(result, c.result);
  std::string expected = c.buffer;
  expected.resize(size_t(c.capacity), ' ');
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
  EXPECT_EQ(waiting(), c.left);
  EXPECT_EQ(elapsed_ms(), c.elapsed_ms);
}

const std::string k25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";

INSTANTIATE_TEST_SUITE_P(
    Cases, LineRead,
    ::testing::Values(
        ReadCase{"cr lf leaves the lf", {{0, "ABC\r\n"}}, 20, 3, "ABC", 1, 0},
        ReadCase{"full buffer", {{0, k25}}, 20, 20, k25.substr(0, 19), 6, 0},
        ReadCase{"partial then silence", {{500, "AB"}}, 20, -2, "AB", 0, 3500},
        ReadCase{"silence", {}, 20, kLineTimeout, "", 0, 3000},
        ReadCase{"0x9C first", {{0, "\x9C" "AB"}}, 20, 0, "", 2, 0},
        ReadCase{"0x9C after two", {{0, "AB\x9C\r"}}, 20, -2, "AB", 1, 0},
        ReadCase{"NUL every second never times out",
                 {{0, std::string(10, '\0'), 1000}, {10000, "X\r"}}, 20, 1, "X", 0, 10000},
        ReadCase{"controls and DEL are skipped", {{0, "\nA\x01\x7F\x1B" "B\x1F\r"}}, 20, 2, "AB",
                 0, 0},
        ReadCase{"bytes from 0x80 are stored", {{0, "\x80\xFF\xE9\r"}}, 20, 3, "\x80\xFF\xE9", 0,
                 0},
        ReadCase{"capacity 2 stores one", {{0, "AB\r"}}, 2, 2, "A", 2, 0},
        ReadCase{"capacity 2, carriage return", {{0, "\r"}}, 2, 0, "", 0, 0},
        ReadCase{"capacity 1 reads nothing", {{0, "AB"}}, 1, 1, "", 2, 0},
        ReadCase{"capacity 0 reads nothing", {{0, "AB"}}, 0, 0, "", 2, 0},
        ReadCase{"line of capacity - 2", {{0, "ABC\r"}}, 5, 3, "ABC", 0, 0},
        ReadCase{"capacity - 1 characters fill it", {{0, "ABCD\r"}}, 5, 5, "ABCD", 1, 0},
        ReadCase{"arrival at the last check", {{2950, "A\r"}}, 20, 1, "A", 0, 2950},
        ReadCase{"arrival in the last 50 ms is not seen", {{2951, "A\r"}}, 20, kLineTimeout, "",
                 2, 3000},
        ReadCase{"each character restarts the wait", {{0, "A"}, {2900, "B"}, {5800, "\r"}}, 20, 2,
                 "AB", 0, 5800},
        ReadCase{"slow line", {{0, "$GPZDA,1\r\n", 8}}, 80, 8, "$GPZDA,1", 0, 64}));

// Where each line began: its arrival and the quiet before it, taken at the byte
// after the longest quiet up to its first character (a line end left from the
// line before, or noise, may come before it).
TEST_F(LineTest, EachLineSaysWhereItBegan) {
  dev->send_at(at(100), "$A\r\n", 1000);
  dev->send_at(at(600), "$B\r", 1000);
  dev->send_at(at(604), "\n", 0);
  dev->send_at(at(900), "\x01$C\r", 1000);
  std::array<char, 16> buffer{};
  const struct {
    int64_t first_ms;
    int64_t quiet_ms;
  } want[] = {{100, 100}, {600, 497}, {900, 296}};
  for (const auto& w : want) {
    EXPECT_EQ(line_read(rig.morb.serial, 0, buffer), 2);
    EXPECT_EQ(rig.morb.serial.last_line.first_us, at(w.first_ms)) << w.first_ms;
    EXPECT_EQ(rig.morb.serial.last_line.quiet_before_us, w.quiet_ms * 1000) << w.first_ms;
  }
}

TEST_F(LineTest, EscDuringSilenceEndsWithTheWait) {
  rig.keyboard.press(keys::kEsc, false, at(1000));
  std::vector<char> buffer(20);
  const int16_t result = line_read(rig.morb.serial, 0, buffer);
  EXPECT_EQ(result, kLineEscape);
  EXPECT_EQ(elapsed_ms(), 3000);
}

TEST_F(LineTest, EscIsSeenWhenTheNextCharacterArrives) {
  dev->send_at(at(0), "AB");
  dev->send_at(at(2000), "C\r");
  rig.keyboard.press('x', false, at(1000));
  rig.keyboard.press(keys::kEsc, false, at(1500));
  std::vector<char> buffer(20);
  const int16_t result = line_read(rig.morb.serial, 0, buffer);
  EXPECT_EQ(result, kLineEscape);
  EXPECT_EQ(elapsed_ms(), 2000);
  EXPECT_EQ(waiting(), 2);  // the character that ended the wait is not taken
  EXPECT_EQ(rig.keyboard.left(), 0u);
}

TEST_F(LineTest, EscBeatsAPartialLine) {
  dev->send_at(at(0), "AB");
  rig.keyboard.press(keys::kEsc, false, at(100));
  std::vector<char> buffer(20);
  const int16_t result = line_read(rig.morb.serial, 0, buffer);
  EXPECT_EQ(result, kLineEscape);
  EXPECT_EQ(elapsed_ms(), 3000);
}

TEST_F(LineTest, OtherKeysAreDiscardedAndAreNoEscape) {
  rig.keyboard.press(keys::kEsc, true, at(10));  // extended code 27 is no ESC
  rig.keyboard.press('q', false, at(20));
  std::vector<char> buffer(20);
  const int16_t result = line_read(rig.morb.serial, 0, buffer);
  EXPECT_EQ(result, kLineTimeout);
  EXPECT_EQ(rig.keyboard.left(), 0u);
}

struct WaitCase {
  int32_t timeout_ms;
  int64_t arrival_ms;  // -1: nothing comes
  bool result;
  int64_t elapsed_ms;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << "timeout " << c.timeout_ms << " ms, arrival " << c.arrival_ms << " ms";
}

class WaitRx : public LineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitRx, Table) {
  const WaitCase& c = GetParam();
  if (c.arrival_ms >= 0) dev->send_at(at(c.arrival_ms), "A");
  EXPECT_EQ(wait_rx(rig.morb.serial, 0, c.timeout_ms), c.result);
  EXPECT_EQ(elapsed_ms(), c.elapsed_ms);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitRx,
                         ::testing::Values(WaitCase{0, -1, true, 0}, WaitCase{-5, -1, true, 0},
                                           WaitCase{1, -1, true, 50}, WaitCase{50, -1, true, 50},
                                           WaitCase{51, -1, true, 100},
                                           WaitCase{3000, -1, true, 3000},
                                           WaitCase{3000, 0, false, 0},
                                           WaitCase{3000, 120, false, 120},
                                           WaitCase{3000, 2950, false, 2950},
                                           WaitCase{3000, 2960, true, 3000},
                                           WaitCase{0, 0, true, 0}));

TEST_F(LineTest, WaitRxSeesWhatIsAlreadyWaiting) {
  dev->send_at(at(0), "A");
  EXPECT_FALSE(wait_rx(rig.morb.serial, 0, 10));
  EXPECT_EQ(elapsed_ms(), 0);
}

TEST_F(LineTest, LineSendDiscardsWhatCameBeforeAndEndsWithCarriageReturn) {
  dev->send_at(at(0), "stale reply\r\n");
  // The far end answers the command: that answer must survive.
  dev->on_write = [](MemoryPort& p, uint8_t ch) {
    if (ch == '\r') p.send_after(10000, "OK\r");
  };
  line_send(rig.morb.serial, 0, "ABCDEFGH");
  EXPECT_EQ(dev->written_text(), "ABCDEFGH\r");
  EXPECT_EQ(waiting(), 0);
  LineBuffer line;  // an 80-character line buffer
  const int16_t result = line_read(rig.morb.serial, 0, line.chars);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(line.trimmed(), "OK");
  EXPECT_EQ(line.view().size(), 80u);
}

TEST_F(LineTest, LineWriteSendsTrailingBlanksAndNoLineEnd) {
  line_write(rig.morb.serial, 0, "L1  ");
  EXPECT_EQ(dev->written_text(), "L1  ");
}

TEST_F(LineTest, FailedWritesAreSkippedWithoutWaiting) {
  dev->refuse_writes = true;
  line_send(rig.morb.serial, 0, "ABC");
  EXPECT_TRUE(dev->written.empty());
  EXPECT_EQ(elapsed_ms(), 0);
  rig.morb.com.com_close(0, 0);
  dev->refuse_writes = false;
  line_send(rig.morb.serial, 0, "ABC");
  EXPECT_TRUE(dev->written.empty());
}

TEST_F(LineTest, ClosedPortReadTimesOut) {
  rig.morb.com.com_close(0, 0);
  dev->send_at(at(0), "AB\r");
  std::vector<char> buffer(10);
  const int16_t result = line_read(rig.morb.serial, 0, buffer);
  EXPECT_EQ(result, kLineTimeout);
  EXPECT_EQ(elapsed_ms(), 3000);
}

}  // namespace
}  // namespace morb::test
