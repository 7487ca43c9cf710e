#include "reports/drop_file.hpp"

#include <algorithm>

#include "devices/le_bytes.hpp"

namespace morb {

namespace {

// The record layout, walked by the reader and the writer alike; the samples
// follow the header and are walked by the caller.
template <class Io, class Record>
void header_layout(Io& io, Record& r) {
  io.i16(r.probe_code);
  io.i16(r.drop_number);
  io.i16(r.year);
  io.i16(r.month);
  io.i16(r.day);
  io.i16(r.hour);
  io.i16(r.minute);
  io.i16(r.sample_count);
  io.f32(r.latitude);
  io.f32(r.longitude);
  io.i16(r.sent_mark);
  io.i16(r.format_version);
  io.i16(r.value_355);
  io.i16(r.value_326);
  io.i16(r.bottom_depth);
  io.text(r.text13, 20);
  io.text(r.text1, 30);
  io.i16(r.point_count);
  for (auto& v : r.point_depth) io.i16(v);
  for (auto& v : r.point_temp) io.i16(v);
}

template <class Io, class Record>
void extension_layout(Io& io, Record& r) {
  for (auto& v : r.extended_values) io.i32(v);
  io.text(r.text11, 3);
  io.i16(r.new_equation);
  io.i16(r.year2);
  io.i16(r.month2);
  io.i16(r.day2);
  io.i16(r.hour2);
  io.i16(r.minute2);
  io.i16(r.second2);
}

}  // namespace

int extended_sample_count(int16_t sample_count) {
  int k = sample_count % 4000;
  return k > 0 ? k : 0;
}

int16_t decode_drop_record(std::span<const uint8_t> record, bool extended, DropRecord& out) {
  DropRecord r;
  LeReader io(record);
  header_layout(io, r);
  if (!io.ok()) return kRecordTooShort;
  const int k = extended ? extended_sample_count(r.sample_count) : std::max<int>(r.sample_count, 0);
  if (record.size() - io.position() < size_t(k) * 2) return kRecordTooShort;
  r.samples.resize(size_t(k));
  for (auto& s : r.samples) io.i16(s);
  if (extended) extension_layout(io, r);
  if (!io.ok()) return kRecordTooShort;
  out = std::move(r);
  return 0;
}

std::vector<uint8_t> encode_drop_record(const DropRecord& r, bool extended) {
  std::vector<uint8_t> out;
  LeWriter io(out);
  header_layout(io, r);
  for (int16_t s : r.samples) io.i16(s);
  if (extended) extension_layout(io, r);
  return out;
}

int16_t read_drop_bytes(std::span<const uint8_t> file, DropRecord& out, bool& extended, RecordSpan* where) {
  int16_t status = check_sequential_mark(file);
  if (status != 0) return status;
  size_t pos = 1;
  std::vector<uint8_t> record;
  status = read_sequential_record(file, pos, record, where);
  if (status != 0) return status;
  // A record of exactly the short layout's size is one: read in the extended
  // layout, a short record of 4000 samples or more would fit it too (its
  // samples counted modulo 4000) and give garbage. The sizes of the two layouts
  // never match for one sample count (259 - 202 is odd).
  DropRecord header;
  const bool exactly_short =
      decode_drop_record(record, false, header) == 0 &&
      record.size() == kDropHeaderBytes + 2 * size_t(std::max<int16_t>(header.sample_count, 0));
  for (bool ext : {!exactly_short, exactly_short}) {
    status = decode_drop_record(record, ext, out);
    if (status == 0) {
      extended = ext;
      return 0;
    }
  }
  return status;
}

}  // namespace morb
