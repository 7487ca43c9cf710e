#include "reports/sequential_records.hpp"

#include <gtest/gtest.h>

#include "console/file_access.hpp"

namespace morb {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(SequentialRecords, FramingOfRecordSizes) {
  struct Case {
    size_t size;
    std::vector<uint8_t> marks;  // length byte of each block in order
  } cases[] = {
      {1, {1}},           {127, {127}},          {128, {128}},
      {129, {129, 1}},    {256, {129, 128}},     {259, {129, 129, 3}},
      {559, {129, 129, 129, 129, 47}},
  };
  for (const auto& c : cases) {
    Bytes record = pattern(c.size);
    Bytes framed = frame_sequential_record(record);
    EXPECT_EQ(framed.size(), c.size + 2 * c.marks.size()) << c.size;
    size_t at = 0;
    for (uint8_t mark : c.marks) {
      size_t block = mark == kBlockContinued ? 128 : mark;
      ASSERT_LT(at + block + 1, framed.size() + 0) << c.size;
      EXPECT_EQ(framed[at], mark) << c.size;
      EXPECT_EQ(framed[at + block + 1], mark) << c.size;
      at += block + 2;
    }
    // And back through the reader.
    Bytes file = sequential_file({record});
    EXPECT_EQ(file.front(), kSequentialFileMark);
    EXPECT_EQ(file.back(), kSequentialEndMark);
    ASSERT_EQ(check_sequential_mark(file), 0);
    size_t pos = 1;
    Bytes back;
    RecordSpan span;
    ASSERT_EQ(read_sequential_record(file, pos, back, &span), 0) << c.size;
    EXPECT_EQ(back, record);
    EXPECT_EQ(pos, file.size() - 1);
    for (size_t i = 0; i < record.size(); ++i) ASSERT_EQ(file[span.file_offset(i)], record[i]) << i;
    EXPECT_EQ(read_sequential_record(file, pos, back), kEndOfFile);
  }
}

TEST(SequentialRecords, TwoRecords) {
  Bytes file = sequential_file({pattern(130), pattern(5)});
  size_t pos = 1;
  Bytes r;
  ASSERT_EQ(read_sequential_record(file, pos, r), 0);
  EXPECT_EQ(r, pattern(130));
  ASSERT_EQ(read_sequential_record(file, pos, r), 0);
  EXPECT_EQ(r, pattern(5));
  EXPECT_EQ(read_sequential_record(file, pos, r), kEndOfFile);
}

TEST(SequentialRecords, FaultsAreReadErrors) {
  const Bytes good = sequential_file({pattern(200)});
  struct Case {
    const char* legend;
    Bytes file;
  } cases[] = {
      {"trailing length byte differs", cat({{75, 3, 1, 2, 3, 4, 130}})},
      {"full block marked 128 then continued", cat({{75, 129}, pattern(128), {128, 1, 9, 1, 130}})},
      {"block cut short", Bytes(good.begin(), good.begin() + 100)},
      {"cut just before the trailing length byte", Bytes(good.begin(), good.begin() + 130)},
      {"no end mark after the record", Bytes(good.begin(), good.end() - 1)},
      {"length byte beyond 130", cat({{75, 200, 1, 200, 130}})},
      {"empty file after the K", {75}},
      {"length byte 0", {75, 0, 0, 130}},
      {"full block followed by an empty one", cat({{75, 129}, pattern(128), {129, 0, 0, 130}})},
  };
  for (const auto& c : cases) {
    size_t pos = 1;
    Bytes r;
    EXPECT_EQ(read_sequential_record(c.file, pos, r), kBadRecordFraming) << c.legend;
    EXPECT_EQ(pos, 1u) << c.legend;  // nothing consumed
  }
  EXPECT_EQ(check_sequential_mark(Bytes{}), kBadRecordFraming);
  EXPECT_EQ(check_sequential_mark(Bytes{74, 1, 0, 1, 130}), kBadRecordFraming);
  EXPECT_EQ(check_sequential_mark(good), 0);
}

}  // namespace
}  // namespace morb
