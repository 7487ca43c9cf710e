#include "reports/probe_dir.hpp"

#include <cerrno>
#include <optional>

#include "devices/file_lock.hpp"
#include "devices/file_system.hpp"
#include "console/console.hpp"
#include "reports/message_config.hpp"
#include "reports/xbt_drop.hpp"
#include "base/number_fields.hpp"

namespace morb {

namespace {

// Columns 1..39: start (0-based) and width of each numeric field in order.
struct Column {
  size_t start;
  size_t width;
};
constexpr Column kProbe{0, 2}, kDrop{2, 3}, kYear{5, 2}, kMonth{7, 2}, kDay{9, 2}, kHour{11, 2},
    kMinute{13, 2}, kSamples{15, 4}, kLatitude{19, 7}, kLongitude{26, 8}, kSent{34, 2}, kText{36, 3};
constexpr int kDecimals = 3;

bool read_int16(std::string_view text, Column c, int16_t& out) {
  int32_t v = 0;
  if (!read_int_field(text.substr(c.start, c.width), v)) return false;
  out = int16_t(v);  // four columns at most: always within 16 bits
  return true;
}

}  // namespace

int16_t parse_probe_dir_record(std::string_view text, ProbeDirRecord& record) {
  std::string t(text.substr(0, kProbeDirRecordLength));
  t.resize(kProbeDirRecordLength, ' ');
  ProbeDirRecord r;
  if (!read_int16(t, kProbe, r.probe_code) || !read_int16(t, kDrop, r.drop_number) ||
      !read_int16(t, kYear, r.year) || !read_int16(t, kMonth, r.month) || !read_int16(t, kDay, r.day) ||
      !read_int16(t, kHour, r.hour) || !read_int16(t, kMinute, r.minute) ||
      !read_int16(t, kSamples, r.sample_count) ||
      !read_real_field(std::string_view(t).substr(kLatitude.start, kLatitude.width), kDecimals, r.latitude) ||
      !read_real_field(std::string_view(t).substr(kLongitude.start, kLongitude.width), kDecimals, r.longitude) ||
      !read_int16(t, kSent, r.sent_mark))
    return kBadField;
  r.text = t.substr(kText.start, kText.width);
  record = std::move(r);
  return 0;
}

int16_t format_probe_dir_record(const ProbeDirRecord& r, std::string& text) {
  auto i = [](int32_t v, Column c) { return format_int_field(v, int(c.width), int(c.width)); };
  std::string fields[] = {
      i(r.probe_code, kProbe), i(r.drop_number, kDrop), i(r.year, kYear), i(r.month, kMonth), i(r.day, kDay),
      i(r.hour, kHour), i(r.minute, kMinute), i(r.sample_count, kSamples),
      format_real_field(r.latitude, int(kLatitude.width), kDecimals),
      format_real_field(r.longitude, int(kLongitude.width), kDecimals), i(r.sent_mark, kSent)};
  std::string out;
  for (const auto& f : fields) {
    if (field_overflowed(f)) return kFieldDoesNotFit;
    out += f;
  }
  std::string t = r.text.substr(0, kText.width);
  t.resize(kText.width, ' ');
  out += t;
  out.resize(kProbeDirRecordLength, ' ');
  text = std::move(out);
  return 0;
}

ProbeDirForm probe_dir_form(std::string_view head) {
  ProbeDirForm form;
  size_t lf = head.substr(0, kProbeDirRecordLength + 2).find('\n');
  if (lf == std::string_view::npos || lf < kProbeDirDataColumns) return form;
  form.record_length = lf + 1;
  form.line_end = lf > 0 && head[lf - 1] == '\r' ? 2 : 1;
  if (form.data_length() < kProbeDirDataColumns) form = ProbeDirForm{};
  return form;
}

int16_t decode_probe_dir_bytes(std::string_view bytes, const ProbeDirForm& form, ProbeDirRecord& record) {
  // A last record still being appended, or cut before its data columns, is not
  // there yet; a last record without its line end is whole.
  if (bytes.size() < kProbeDirDataColumns) return kEndOfFile;
  bytes = bytes.substr(0, form.record_length);
  if (form.line_end && bytes.size() == form.record_length &&
      bytes.substr(form.data_length()) != (form.line_end == 2 ? "\r\n" : "\n"))
    return kBadField;
  return parse_probe_dir_record(bytes.substr(0, form.data_length()), record);
}

Status open_probe_dir(FileAccess& files, ProbeDirFile& file, bool report) {
  const OpenedFile opened = open_file(files, file_kind::kProbeDir, file.name, 0, "OLD", report, file.channel);
  if (!opened.open) return opened.status == 0 ? Status::kFailed : status_of(opened.status);
  std::string head;
  read_up_to(file.channel.file(), 0, kProbeDirRecordLength + 2, head);
  file.form = probe_dir_form(head);
  return Status::kOk;
}

Status read_probe_dir_record(FileAccess& files, ProbeDirFile& file, int32_t n, DropInfo& d, ReportValues& values) {
  const ProbeDirForm& form = file.form;
  int16_t status = kEndOfFile;
  if (n < 1) return status_of(status);
  const uint64_t offset = uint64_t(n - 1) * form.record_length;
  std::string bytes;
  {
    std::optional<FileLock> lock;
    if (file.held_record != n) lock.emplace(files.console.clock, file.channel.file(), false, offset, form.record_length);
    if ((status = lock ? int16_t(lock->status()) : int16_t(0)) != 0) {
      check_read(files, file.name, status);
      return status_of(status);
    }
    status = int16_t(read_up_to(file.channel.file(), offset, form.record_length, bytes));
  }
  if (status != 0) {
    check_read(files, file.name, status);
    return status_of(status);
  }
  ProbeDirRecord r;
  status = decode_probe_dir_bytes(bytes, form, r);
  if (status == kEndOfFile || check_read(files, file.name, status)) return status_of(status);
  d.probe_code = r.probe_code;
  d.drop_number = r.drop_number;
  d.time.year = r.year;
  d.time.month = r.month;
  adjust_drop_year_month(d.time.year, d.time.month);
  d.time.day = r.day;
  d.time.hour = r.hour;
  d.time.minute = r.minute;
  d.sample_count = r.sample_count;
  d.latitude = r.latitude;
  d.longitude = r.longitude;
  d.sent_mark = r.sent_mark;
  values.set_text(kProbeDirText, r.text);
  return Status::kOk;
}

Status hold_probe_dir_record(FileAccess& files, ProbeDirFile& file, int32_t n) {
  if (n < 1) return status_of(EINVAL);
  const uint64_t length = file.form.record_length;
  auto lock = std::make_unique<FileLock>(files.console.clock, file.channel.file(), true, uint64_t(n - 1) * length, length);
  if (lock->status() != 0) return status_of(lock->status());
  file.held_lock = std::move(lock);
  file.held_record = n;
  return Status::kOk;
}

Status write_probe_dir_record(FileAccess& files, ProbeDirFile& file, int32_t n, const DropInfo& d,
                              const ReportValues& values) {
  ProbeDirRecord r;
  r.probe_code = d.probe_code;
  r.drop_number = d.drop_number;
  r.year = year_of_century(d.time.year);
  r.month = int16_t(d.time.month + 1);
  r.day = d.time.day;
  r.hour = d.time.hour;
  r.minute = d.time.minute;
  r.sample_count = d.sample_count;
  r.latitude = d.latitude;
  r.longitude = d.longitude;
  r.sent_mark = d.sent_mark;
  r.text = values.texts[kProbeDirText];
  std::string text;
  int16_t status = n < 1 ? int16_t(EINVAL) : format_probe_dir_record(r, text);
  if (status == 0) {
    // Only the columns that hold fields: the blank columns 40-50 and the record's
    // own line end stay as the file has them.
    text.resize(kProbeDirDataColumns);
    const uint64_t offset = uint64_t(n - 1) * file.form.record_length;
    std::optional<FileLock> lock;
    if (file.held_record != n) lock.emplace(files.console.clock, file.channel.file(), true, offset, file.form.record_length);
    status = lock ? int16_t(lock->status()) : int16_t(0);
    if (status == 0) status = int16_t(write_all_at(file.channel.file(), offset, text));
    if (status == 0) status = int16_t(file.channel.file().sync());
  }
  check_write(files, file.name, status);
  return status_of(status);
}

}  // namespace morb
