#include "reports/sequential_records.hpp"

#include "console/file_access.hpp"

namespace morb {

size_t RecordSpan::file_offset(size_t i) const {
  for (size_t b = 0; b < block_sizes.size(); ++b) {
    if (i < block_sizes[b]) return block_offsets[b] + i;
    i -= block_sizes[b];
  }
  return end;  // beyond the record
}

int16_t check_sequential_mark(std::span<const uint8_t> file) {
  return !file.empty() && file[0] == kSequentialFileMark ? 0 : kBadRecordFraming;
}

int16_t read_sequential_record(std::span<const uint8_t> file, size_t& pos, std::vector<uint8_t>& record,
                               RecordSpan* where) {
  if (pos >= file.size()) return kBadRecordFraming;
  if (file[pos] == kSequentialEndMark) return kEndOfFile;
  record.clear();
  RecordSpan span;
  span.start = pos;
  size_t at = pos;
  for (;;) {
    if (at >= file.size()) return kBadRecordFraming;
    uint8_t lead = file[at];
    size_t size;
    if (lead == kBlockContinued) size = kBlockMax;
    else if (lead >= 1 && lead <= kBlockMax) size = lead;
    else return kBadRecordFraming;
    if (file.size() - at < size + 2) return kBadRecordFraming;  // block cut short
    if (file[at + 1 + size] != lead) return kBadRecordFraming;
    span.block_offsets.push_back(at + 1);
    span.block_sizes.push_back(size);
    record.insert(record.end(), file.begin() + long(at + 1), file.begin() + long(at + 1 + size));
    at += size + 2;
    if (lead != kBlockContinued) break;
  }
  // The next record or the end mark must follow.
  if (at >= file.size()) return kBadRecordFraming;
  span.end = at;
  pos = at;
  if (where) *where = std::move(span);
  return 0;
}

std::vector<uint8_t> frame_sequential_record(std::span<const uint8_t> record) {
  std::vector<uint8_t> out;
  size_t done = 0;
  do {
    size_t size = std::min<size_t>(kBlockMax, record.size() - done);
    bool more = done + size < record.size();
    uint8_t mark = more ? kBlockContinued : uint8_t(size);
    out.push_back(mark);
    out.insert(out.end(), record.begin() + long(done), record.begin() + long(done + size));
    out.push_back(mark);
    done += size;
  } while (done < record.size());
  return out;
}

std::vector<uint8_t> sequential_file(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> out{kSequentialFileMark};
  for (const auto& r : records) {
    auto framed = frame_sequential_record(r);
    out.insert(out.end(), framed.begin(), framed.end());
  }
  out.push_back(kSequentialEndMark);
  return out;
}

}  // namespace morb
