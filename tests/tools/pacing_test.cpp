// The line-time arithmetic of the device simulators' --pace: bits a byte takes in
// each framing, and the absolute deadlines of the bytes of a burst.
#include <gtest/gtest.h>

#include "../../tools/common/byte_times.hpp"
#include "../../tools/common/line_pacing.hpp"
#include "../../tools/common/timed_output.hpp"

namespace morb::sim {
namespace {

TEST(LinePacing, FramingsGiveTheirBitsPerByte) {
  const struct {
    const char* text;
    int rate, bits;
  } cases[] = {
      {"1200", 1200, 10},     {"1200:8N1", 1200, 10}, {"4800:7E1", 4800, 10}, {"9600:8E1", 9600, 11},
      {"300:8O2", 300, 12},   {"110:5N1", 110, 7},    {"2400:7M2", 2400, 11}, {"19200:8S1", 19200, 11},
      {"115200:8N2", 115200, 11},
  };
  for (const auto& c : cases) {
    const auto pace = parse_pace(c.text);
    ASSERT_TRUE(pace) << c.text;
    EXPECT_EQ(pace->rate, c.rate) << c.text;
    EXPECT_EQ(pace->bits, c.bits) << c.text;
  }
}

TEST(LinePacing, RefusesWhatNamesNoLine) {
  for (const char* text : {"", ":8N1", "12OO", "1200:", "1200:9N1", "1200:4N1", "1200:8X1", "1200:8N3",
                           "1200:8N1x", "-1200", "49", "99999999", "1200:8n1"})
    EXPECT_FALSE(parse_pace(text)) << text;
}

TEST(LinePacing, DeadlinesAreExactFromTheStartOfTheBurst) {
  const LinePace at1200{1200, 10};  // 8 1/3 ms a byte
  EXPECT_EQ(at1200.ns_for(0), 0);
  EXPECT_EQ(at1200.ns_for(1), 8'333'334);  // rounded up
  EXPECT_EQ(at1200.ns_for(3), 25'000'000);
  EXPECT_EQ(at1200.ns_for(120), kNsPerS);  // no rounding error carried from byte to byte
  EXPECT_EQ(at1200.ns_for(1200 * 3600 / 10), 3600 * kNsPerS);
  const LinePace at4800{4800, 11};
  EXPECT_EQ(at4800.ns_for(4800), 11 * kNsPerS);
  EXPECT_EQ(LinePace{}.ns_for(1000), 0);  // unpaced: no line time
}

TEST(LinePacing, AByteIsDoneExactlyAtItsDeadline) {
  for (const LinePace pace : {LinePace{1200, 10}, LinePace{4800, 11}, LinePace{110, 12}, LinePace{19200, 7}})
    for (int64_t k = 1; k <= 2000; ++k) {
      ASSERT_EQ(pace.bytes_in(pace.ns_for(k), 1 << 30), k) << pace.rate << " byte " << k;
      ASSERT_EQ(pace.bytes_in(pace.ns_for(k) - 1, 1 << 30), k - 1) << pace.rate << " byte " << k;
    }
  EXPECT_EQ(LinePace(1200, 10).bytes_in(-5, 10), 0);
  EXPECT_EQ(LinePace(1200, 10).bytes_in(kNsPerS, 7), 7);  // never more than there are
  EXPECT_EQ(LinePace{}.bytes_in(0, 9), 9);
}

TEST(PacedInputTest, HandsOnEachByteWhenItsLastBitIsIn) {
  PacedInput in(LinePace{1200, 10});
  const int64_t t0 = 5 * kNsPerS;
  in.push("E0\r", t0);
  EXPECT_EQ(in.next_due_ns(), t0 + 8'333'334);
  EXPECT_EQ(in.take_due(t0 + 8'333'333), "");
  EXPECT_EQ(in.take_due(t0 + 8'333'334), "E");
  in.push("X", t0 + 10'000'000);  // follows what is still on the line
  EXPECT_EQ(in.take_due(t0 + 24'999'999), "0");
  EXPECT_EQ(in.next_due_ns(), t0 + 25'000'000);
  EXPECT_EQ(in.take_due(t0 + 40'000'000), "\rX");
  EXPECT_EQ(in.next_due_ns(), INT64_MAX);
  // An idle line starts a new burst when bytes come.
  in.push("ab", t0 + kNsPerS);
  EXPECT_EQ(in.take_due(t0 + kNsPerS + 8'333'334), "a");
  EXPECT_EQ(in.take_all(), "b");
  EXPECT_EQ(in.next_due_ns(), INT64_MAX);
}

TEST(PacedInputTest, UnpacedHandsOnAtOnce) {
  PacedInput in;
  in.push("?\r", 100);
  EXPECT_EQ(in.next_due_ns(), 100);
  EXPECT_EQ(in.take_due(100), "?\r");
}

TEST(PacedInputTest, GivesEachByteTheTimeItsLastBitWasIn) {
  PacedInput in(LinePace{1200, 10});
  const int64_t t0 = 7 * kNsPerS;
  std::vector<int64_t> due;
  in.push("G12 34 56\r", t0);
  // Taken late, each byte still has its own time on the line, not the taking's.
  EXPECT_EQ(in.take_due(t0 + 30'000'000, &due), "G12");
  EXPECT_EQ(due, (std::vector<int64_t>{t0 + 8'333'334, t0 + 16'666'667, t0 + 25'000'000}));
  EXPECT_EQ(in.take_all(&due), " 34 56\r");  // the far end closed: the rest at their line times
  ASSERT_EQ(due.size(), 7u);
  EXPECT_EQ(due.front(), t0 + 33'333'334);
  EXPECT_EQ(due.back(), t0 + 83'333'334);  // the carriage return: ten bytes after the start
  PacedInput unpaced;
  unpaced.push("ab", 42);
  EXPECT_EQ(unpaced.take_due(50, &due), "ab");
  EXPECT_EQ(due, (std::vector<int64_t>{42, 42}));
}

TEST(ByteTimes, OneLineABytePlacedOnTheHostClock) {
  const int64_t due[] = {1'000'999, 2'500'000, 3'000'000};
  // The host clock 1.7e18 ns ahead of the monotonic one; microseconds, truncated.
  EXPECT_EQ(byte_time_lines("in", std::string_view("S\r\xff", 3), due, 1'700'000'000'000'000'000),
            "in 1700000000001000 53\n"
            "in 1700000000002500 0d\n"
            "in 1700000000003000 ff\n");
  EXPECT_EQ(byte_time_lines("out", "", due, 0), "");
}

TEST(TimedOutputTest, BytesPlacedAtAStartAlreadyPastKeepThatStart) {
  const LinePace at4800{4800, 10};
  TimedOutput out(at4800);
  // A burst due 1 ms ago (the loop woke late): its first byte is due at its own
  // time, not a byte time after the wake-up.
  const int64_t start = monotonic_ns() - 1'000'000;
  out.push_at("$GPRMC", start);
  EXPECT_EQ(out.next_due_ns(), start + at4800.ns_for(1));
  TimedOutput unpaced;
  unpaced.push_at("x", start);
  EXPECT_EQ(unpaced.next_due_ns(), start);
}

}  // namespace
}  // namespace morb::sim
