#pragma once
// One record of MET.DAT: a SHIP report of pre-coded five-character groups that the
// suite's observation program appends as one text line, in fixed columns. Only the
// last record is read, and rewritten with a sent stamp once it has been loaded.
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace morb {

constexpr size_t kMetGroupCount = 21;
constexpr size_t kMetRecordLength = 141;  // columns a record is read and written with

// Status of a record column that does not read as its number.
constexpr int16_t kBadMetField = EINVAL;
// Status of a last record longer than the tail that is searched for it.
constexpr int16_t kMetRecordTooLong = EOVERFLOW;

struct MetRecord {
  std::array<int32_t, 5> date_time{};  // year of century, month, day, hour, minute (columns 1-10)
  std::string sent_mark;               // columns 11-12; two blanks: not sent
  std::string call_sign;               // columns 13-19
  // Slots 1-5, then slot 21 (the "00fff" group), then slots 6-20: the file's order.
  std::array<std::string, kMetGroupCount> groups;
  std::string text11;            // columns 125-127, carried through
  std::array<int32_t, 4> kept{};  // columns 130-141, carried through
  std::string line;              // the line as read, for the rewrite

  bool sent() const { return sent_mark != "  "; }
  // Columns 1-10 read as the date and time of an observation: two digits each,
  // a month 1-12, a day 1-31, an hour 0-23, a minute 0-59. A blank line, or
  // anything else that was appended, does not.
  bool observation() const;
  // Slot s (1 to 21) of the SHIP slot layout.
  const std::string& slot(int s) const;
};

// Reads a line by the record's columns (a short line reads as if blank-padded).
// 0, or kBadMetField when a number column holds anything but blanks, a sign and digits.
int16_t parse_met_record(std::string_view line, MetRecord& record);

// The line with the sent stamp: columns 1-12 the sending time as yymmddhhmmss,
// columns 128-129 the sent mark code, columns 130-141 the kept numbers; every
// other column as read (a shorter line is blank-padded to 141 columns, a longer
// one keeps its extra columns).
// sent_time: year of century, month, day, hour, minute, second.
std::string stamp_met_record(const MetRecord& record, const std::array<int, 6>& sent_time, int16_t mark_code);

// Where the last record of a text file lies, found in the final bytes of the file.
struct LastLine {
  size_t start = 0;  // offset of the line's first byte in the file
  std::string line;  // without its line end
  std::string rest;  // what follows it to the end of the file: its line end, a final Ctrl-Z
};

// tail: the last bytes of the file, beginning at file offset tail_offset. A final
// Ctrl-Z and whatever follows it end the text. Returns 0, kEndOfFile (-1) for a file
// without any line, or kMetRecordTooLong when the line starts before the tail.
int16_t find_last_line(std::string_view tail, size_t tail_offset, LastLine& last);

}  // namespace morb
