#include "reports/met_record.hpp"

#include <algorithm>

#include "console/file_access.hpp"
#include "base/number_fields.hpp"

namespace morb {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kFirstGroupColumn = 20;
constexpr size_t kText11Column = 125;
constexpr size_t kMarkCodeColumn = 128;
constexpr size_t kKeptColumn = 130;

// Columns first to first + width - 1 (1-based) of the blank-padded line.
std::string columns(std::string_view line, size_t first, size_t width) {
  std::string out(width, ' ');
  if (first - 1 < line.size()) {
    std::string_view part = line.substr(first - 1, width);
    out.replace(0, part.size(), part);
  }
  return out;
}

}  // namespace

const std::string& MetRecord::slot(int s) const {
  if (s <= 5) return groups[size_t(s - 1)];
  if (s == 21) return groups[5];
  return groups[size_t(s)];
}

bool MetRecord::observation() const {
  const std::string_view when = std::string_view(line).substr(0, std::min<size_t>(line.size(), 10));
  if (when.size() != 10 || when.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto within = [&](size_t i, int32_t low, int32_t high) { return date_time[i] >= low && date_time[i] <= high; };
  return within(1, 1, 12) && within(2, 1, 31) && within(3, 0, 23) && within(4, 0, 59);
}

int16_t parse_met_record(std::string_view line, MetRecord& record) {
  record = MetRecord{};
  record.line = std::string(line);
  for (size_t i = 0; i < record.date_time.size(); ++i)
    if (!read_int_field(columns(line, 1 + 2 * i, 2), record.date_time[i])) return kBadMetField;
  record.sent_mark = columns(line, 11, 2);
  record.call_sign = columns(line, 13, 7);
  for (size_t g = 0; g < kMetGroupCount; ++g) record.groups[g] = columns(line, kFirstGroupColumn + 5 * g, 5);
  record.text11 = columns(line, kText11Column, 3);
  for (size_t i = 0; i < record.kept.size(); ++i)
    if (!read_int_field(columns(line, kKeptColumn + 3 * i, 3), record.kept[i])) return kBadMetField;
  return 0;
}

std::string stamp_met_record(const MetRecord& record, const std::array<int, 6>& sent_time, int16_t mark_code) {
  std::string line = record.line;
  if (line.size() < kMetRecordLength) line.resize(kMetRecordLength, ' ');
  std::string stamp;
  for (int field : sent_time) stamp += format_int_field(field, 2, 2);
  line.replace(0, stamp.size(), stamp);
  line.replace(kMarkCodeColumn - 1, 2, format_int_field(mark_code, 2, 2));
  for (size_t i = 0; i < record.kept.size(); ++i)
    line.replace(kKeptColumn - 1 + 3 * i, 3, format_int_field(record.kept[i], 3, 1));
  return line;
}

int16_t find_last_line(std::string_view tail, size_t tail_offset, LastLine& last) {
  last = LastLine{};
  const size_t text_end = std::min(tail.find(kCtrlZ), tail.size());
  std::string_view text = tail.substr(0, text_end);
  if (text.empty()) return tail_offset == 0 ? kEndOfFile : kMetRecordTooLong;
  size_t line_end = text.size();
  if (text.back() == '\n') {
    line_end = text.size() - 1;
    if (line_end > 0 && text[line_end - 1] == '\r') --line_end;
  }
  const size_t before = text.substr(0, line_end).rfind('\n');
  if (before == std::string_view::npos && tail_offset != 0) return kMetRecordTooLong;
  const size_t start = before == std::string_view::npos ? 0 : before + 1;
  last.start = tail_offset + start;
  last.line = std::string(text.substr(start, line_end - start));
  last.rest = std::string(tail.substr(line_end));
  return 0;
}

}  // namespace morb
