#pragma once
// The binary sequential file form of the suite's DOS programs (the drop files):
// a leading byte 75 ("K"), then each record as blocks of at most 128 bytes, each
// block between two equal length bytes (129 on both sides of a full block that
// another block of the same record follows), and the byte 130 in place of a
// length byte at the end of the file.
#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morb {

constexpr uint8_t kSequentialFileMark = 75;
constexpr uint8_t kBlockMax = 128;
constexpr uint8_t kBlockContinued = 129;
constexpr uint8_t kSequentialEndMark = 130;

// Status of a framing fault (missing "K", length bytes that differ, a block cut
// short, no end mark): a read error, not the end of the file.
constexpr int16_t kBadRecordFraming = EBADMSG;

// Where the bytes of one record lie in the file, for a patch in place.
struct RecordSpan {
  size_t start = 0;  // offset of the record's first length byte
  size_t end = 0;    // offset just past its last length byte
  std::vector<size_t> block_offsets;  // file offset of each block's first data byte
  std::vector<size_t> block_sizes;
  // File offset of record byte i (i below the record's size).
  size_t file_offset(size_t i) const;
};

// Reads the record that begins at pos (a length byte; 1 for the first record) into
// record; pos moves past it. Returns 0, kEndOfFile when the end mark stands at
// pos, else kBadRecordFraming. A record must be followed by another length byte
// or the end mark: a file that simply stops is torn.
int16_t read_sequential_record(std::span<const uint8_t> file, size_t& pos, std::vector<uint8_t>& record,
                               RecordSpan* where = nullptr);

// Checks the leading "K": 0 or kBadRecordFraming.
int16_t check_sequential_mark(std::span<const uint8_t> file);

// One record (at least one byte) in blocks with its length bytes, without the
// "K" or the end mark.
std::vector<uint8_t> frame_sequential_record(std::span<const uint8_t> record);

// A whole file of the given records: "K", the framed records, the end mark.
std::vector<uint8_t> sequential_file(const std::vector<std::vector<uint8_t>>& records);

}  // namespace morb
