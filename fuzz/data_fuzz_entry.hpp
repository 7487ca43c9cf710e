#pragma once
// Fuzz entries of the suite's data files, shared by the libFuzzer targets and the
// normal test that replays their seeds. Beyond "no fault, no read past the data",
// each returns false when a property of the format breaks: what was decoded
// encodes back to the very bytes it came from.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reports/message_config.hpp"
#include "reports/drop_file.hpp"
#include "reports/probe_dir.hpp"
#include "reports/sequential_records.hpp"

namespace morb::fuzz {

// A drop file: the drop reader, and every record of the framing in turn.
inline bool drop_file_fuzz_one(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  DropRecord record;
  bool extended = false;
  RecordSpan where;
  if (read_drop_bytes(file, record, extended, &where) == 0) {
    // The decoded fields are the record's leading bytes, byte for byte.
    std::vector<uint8_t> again = encode_drop_record(record, extended);
    std::vector<uint8_t> raw;
    size_t pos = 1;
    if (read_sequential_record(file, pos, raw) != 0 || raw.size() < again.size()) return false;
    if (!std::equal(again.begin(), again.end(), raw.begin())) return false;
    for (size_t i = 0; i < raw.size(); ++i)
      if (where.file_offset(i) >= size || file[where.file_offset(i)] != raw[i]) return false;
  }
  if (check_sequential_mark(file) != 0) return true;
  size_t pos = 1;
  std::vector<uint8_t> raw;
  for (;;) {
    const size_t before = pos;
    if (read_sequential_record(file, pos, raw) != 0) break;
    if (pos <= before || pos > size) return false;  // always onwards, never past the end
    // Framing the record again gives the bytes it was read from.
    std::vector<uint8_t> framed = frame_sequential_record(raw);
    if (!raw.empty() && !std::equal(framed.begin(), framed.end(), file.begin() + long(before))) return false;
  }
  return true;
}

// PROBE.DIR bytes: the form, then every record in that form.
inline bool probe_dir_fuzz_one(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ProbeDirForm form = probe_dir_form(bytes);
  if (form.record_length < form.line_end || form.data_length() < kProbeDirDataColumns) return false;
  for (size_t offset = 0; offset < size; offset += form.record_length) {
    ProbeDirRecord r;
    if (decode_probe_dir_bytes(bytes.substr(offset, form.record_length), form, r) != 0) continue;
    // A record that reads writes back in its columns, and reads again the same.
    std::string text;
    if (format_probe_dir_record(r, text) != 0) continue;
    ProbeDirRecord again;
    if (text.size() != kProbeDirRecordLength || parse_probe_dir_record(text, again) != 0) return false;
    std::string text2;
    if (format_probe_dir_record(again, text2) != 0 || text2 != text) return false;
  }
  return true;
}

// bufrs.cfg bytes.
inline bool bufrs_fuzz_one(const uint8_t* data, size_t size) {
  ReportValues values;
  apply_bufrs_bytes({reinterpret_cast<const char*>(data), size}, values);
  for (const auto& t : values.texts)
    if (t.size() != kReportTextLength) return false;
  return true;
}

}  // namespace morb::fuzz
