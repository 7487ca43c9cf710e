#include "reports/drop_file.hpp"

#include <gtest/gtest.h>

#include "console/file_access.hpp"
#include "reports/data_fixtures.hpp"

namespace morb {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(DropFile, LayoutSizesAndOffsets) {
  DropRecord r = test::sample_record(5, 23, 4150, 150);
  Bytes ext = encode_drop_record(r, true);
  EXPECT_EQ(ext.size(), 2u * 150 + 259);
  EXPECT_EQ(encode_drop_record(r, false).size(), 2u * 150 + 202);
  r.sent_mark = 0x1234;
  ext = encode_drop_record(r, true);
  EXPECT_EQ(ext[kDropSentMarkOffset], 0x34);
  EXPECT_EQ(ext[kDropSentMarkOffset + 1], 0x12);
  EXPECT_EQ(ext[14], 4150 & 0xFF);  // sample_count is the eighth word
  EXPECT_EQ(ext[15], 4150 >> 8);
}

TEST(DropFile, ExtendedThenShortAttempt) {
  struct Case {
    const char* legend;
    int16_t sample_count;
    int stored_samples;
    bool written_extended;
    int16_t status;
    bool read_extended;
    size_t samples_read;
    bool cut_last_byte = false;
  } cases[] = {
      {"extended, 4150 gives 150", 4150, 150, true, 0, true, 150},
      {"extended, 4000 gives none", 4000, 0, true, 0, true, 0},
      {"short, 150 fails the first attempt", 150, 150, false, 0, false, 150},
      {"short, negative count: no samples", -5, 0, false, 0, false, 0},
      // A short record of 4150 samples would fit the extended layout (150
      // samples and garbage): its exact size says it is the short one.
      {"short, 4150 reads as short", 4150, 4150, false, 0, false, 4150},
      {"short, 4000 reads as short", 4000, 4000, false, 0, false, 4000},
      {"extended record one byte short", 150, 150, true, 0, false, 150, true},
  };
  for (const auto& c : cases) {
    DropRecord r = test::sample_record(5, 23, c.sample_count, c.stored_samples);
    Bytes record = encode_drop_record(r, c.written_extended);
    if (c.cut_last_byte) record.pop_back();
    Bytes file = sequential_file({record});
    DropRecord out;
    bool extended = !c.read_extended;
    EXPECT_EQ(read_drop_bytes(file, out, extended), c.status) << c.legend;
    EXPECT_EQ(extended, c.read_extended) << c.legend;
    EXPECT_EQ(out.samples.size(), c.samples_read) << c.legend;
    if (c.written_extended == c.read_extended) {
      EXPECT_EQ(encode_drop_record(out, extended), record) << c.legend;  // field for field
    }
  }
}

TEST(DropFile, StatusesOfBadFiles) {
  const Bytes good = sequential_file({encode_drop_record(test::sample_record(5, 23, 10, 10), true)});
  struct Case {
    const char* legend;
    Bytes file;
    int16_t status;
  } cases[] = {
      {"empty", {}, kBadRecordFraming},
      {"only the K", {75}, kBadRecordFraming},
      {"no record", {75, 130}, kEndOfFile},
      {"record shorter than the header", sequential_file({Bytes(201, 0)}), kRecordTooShort},
      {"cut in the middle", Bytes(good.begin(), good.begin() + 150), kBadRecordFraming},
      {"no end mark", Bytes(good.begin(), good.end() - 1), kBadRecordFraming},
  };
  for (const auto& c : cases) {
    DropRecord out;
    out.drop_number = 77;
    bool extended = false;
    EXPECT_EQ(read_drop_bytes(c.file, out, extended), c.status) << c.legend;
    EXPECT_EQ(out.drop_number, 77) << c.legend;  // untouched
  }
}

}  // namespace
}  // namespace morb
