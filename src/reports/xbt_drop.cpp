#include "reports/xbt_drop.hpp"

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "base/clock_convert.hpp"
#include "console/console.hpp"
#include "console/prompts.hpp"
#include "devices/file_lock.hpp"
#include "devices/file_system.hpp"
#include "reports/drop_file.hpp"
#include "reports/fall_rate.hpp"
#include "base/number_fields.hpp"
#include "reports/probe_dir.hpp"

namespace morb {

namespace {

// Drop files hold at most 32767 samples (about 66 kB); nothing beyond this is
// ever part of the record that is read.
constexpr size_t kDropFileReadLimit = 1 << 20;

constexpr int32_t kNoBottomDepth = 9999;
constexpr int32_t kNoValue326 = 999;
constexpr int32_t kValue355Low = -50;
constexpr int32_t kValue355High = 500;
constexpr int16_t kOldFormatBelow = 400;
constexpr int16_t kRecorderFlagA = 3;
constexpr int16_t kRecorderFlagB = 5;
constexpr int16_t kRecorderUnknown = 99;

int16_t read_whole(File& file, std::vector<uint8_t>& bytes) {
  std::string read;
  const int16_t status = int16_t(read_up_to(file, 0, kDropFileReadLimit, read));
  bytes.assign(read.begin(), read.end());
  return status;
}

// The drop time as seconds since 1970 through the clock conversion, which also
// carries fields beyond their range into the larger ones, as it does everywhere.
void convert_drop_time(DropInfo& d) {
  BrokenDownTime t{.second = d.time.second, .minute = d.time.minute, .hour = d.time.hour, .day = d.time.day,
                   .month = d.time.month, .year = d.time.year};
  d.time_seconds = utc_to_seconds(t, 0);
  d.time = DropTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// The year of a drop file's two-digit year: below 80 in the 2000s.
int full_drop_year(int16_t year) { return 1900 + (year < 80 ? year + 100 : year); }

// Whether the drop file's date and time is one that exists. The clock conversion
// would carry an impossible one on (29 February of a common year to 1 March), and
// the report would go out with a date the drop never had.
bool real_drop_time(const DropRecord& r) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (r.month < 1 || r.month > 12 || r.hour < 0 || r.hour > 23 || r.minute < 0 || r.minute > 59) return false;
  const int year = full_drop_year(r.year);
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return r.day >= 1 && r.day <= kDays[r.month - 1] + (r.month == 2 && leap ? 1 : 0);
}

// Why a drop is not sent, where a drop that is not found says so.
void refuse_drop_time(FileAccess& files, const DropRecord& r) {
  files.console.screen.new_line();
  files.console.screen.write(fmt::format(" Drop{} is dated {:04}-{:02}-{:02} {:02}:{:02}: no such date or time",
                                         format_int_field(r.drop_number, 4, 1), full_drop_year(r.year), r.month,
                                         r.day, r.hour, r.minute),
                             files.console.colours.fg, files.console.colours.bg);
}

// The extended or short drop record into the drop and the report values.
void take_record(const DropPlace& place, DropRecord& r, bool extended, DropInfo& d, ReportValues& rv) {
  auto& v = rv.values;
  d.probe_code = r.probe_code;
  d.drop_number = r.drop_number;
  d.time = DropTime{r.year, r.month, r.day, r.hour, r.minute, 0};
  adjust_drop_year_month(d.time.year, d.time.month);
  convert_drop_time(d);
  d.sample_count = r.sample_count;
  d.latitude = r.latitude;
  d.longitude = r.longitude;
  // Sent when either mark says so: a drop stamped in PROBE.DIR alone is asked
  // about as well.
  if (r.sent_mark != 0) d.sent_mark = r.sent_mark;
  d.format_version = r.format_version;
  d.point_count = r.point_count;
  d.point_depth = r.point_depth;
  d.point_temp = r.point_temp;
  d.samples = std::move(r.samples);
  rv.set_text(13, r.text13);
  rv.set_text(1, r.text1);
  if (extended) {
    for (size_t i = 0; i < kExtendedDropValues.size(); ++i) v[size_t(kExtendedDropValues[i])] = r.extended_values[i];
    rv.set_text(kProbeDirText, r.text11);
    d.new_equation = r.new_equation;
    d.instrument_time = DropTime{r.year2, r.month2, r.day2, r.hour2, r.minute2, r.second2};
    adjust_drop_year_month(d.instrument_time.year, d.instrument_time.month);
  } else {
    for (int i : kExtendedDropValues) v[size_t(i)] = MISSING_INT;
    v[358] = 1;
    d.new_equation = 0;
    rv.set_text(kProbeDirText, "");
    v[kRecorderValue] = place.recorder_flag_a   ? kRecorderFlagA
                        : place.recorder_flag_b ? kRecorderFlagB
                                                : kRecorderUnknown;
  }

  v[kMessageTypeValue] = kMessageTypeBathy;
  v[kPointCountValue] = d.point_count;
  for (int i = 1; i <= d.point_count; ++i) {
    v[size_t(kPointDepthValues + i)] = d.point_depth[size_t(i - 1)];
    v[size_t(kPointTempValues + i)] = d.point_temp[size_t(i - 1)];
  }
  v[kBottomDepthValue] = r.bottom_depth == kNoBottomDepth ? MISSING_INT : r.bottom_depth;
  v[kValue326] = r.value_326 == kNoValue326 || r.value_326 < 0 ? MISSING_INT : r.value_326;
  v[kValue355] = r.value_355 < kValue355Low || r.value_355 > kValue355High ? MISSING_INT : r.value_355;

  if (d.format_version < 100) d.format_version = int16_t(d.format_version * 10);
  v[kInstrumentValue] = d.format_version < kOldFormatBelow ? instrument_of_old_probe_code(d.probe_code) : d.probe_code;
  select_fall_rate(d, rv);
  if (d.depth_reached > 0) d.depth_reached = depth_at(d, d.sample_count);
}

// The drop file of a drop, opened by its name in the data directory.
bool open_drop_file(FileAccess& files, const DropPlace& place, const DropInfo& drop, std::string& name,
                    FileChannel& channel) {
  name = std::string(trim_right(place.data_dir)) + drop_file_name(drop);
  return open_file(files, file_kind::kBinary, name, 0, "OLD", true, channel).open;
}

}  // namespace

void adjust_drop_year_month(int16_t& year, int16_t& month) {
  if (year < 80) year = int16_t(year + 100);
  month = int16_t(month - 1);
}

int16_t year_of_century(int16_t year) { return year >= 100 ? int16_t(year - 100) : year; }

std::string drop_file_name(const DropInfo& d) {
  auto two = [](int v) { return format_int_field(v, 2, 2); };
  return two(d.probe_code) + two(year_of_century(d.time.year)) + two(d.time.month + 1) + two(d.time.day) + "." +
         format_int_field(d.drop_number, 3, 3);
}

FoundDrop read_drop_file(FileAccess& files, const DropPlace& place, const DropInfo& entry, const ReportValues& report) {
  FoundDrop read{.drop = entry, .report = report};
  DropInfo& d = read.drop;
  d.found = 0;
  FileChannel channel;
  std::string name;
  if (!open_drop_file(files, place, d, name, channel)) return read;
  std::vector<uint8_t> bytes;
  DropRecord record;
  bool extended = false;
  int16_t status = read_whole(channel.file(), bytes);
  if (status == 0) status = read_drop_bytes(bytes, record, extended);
  // At most 29 points are selected: more is a damaged file, not a profile.
  if (status == 0 && (record.point_count < 0 || record.point_count > kMaxProfilePoints)) status = kBadDropField;
  if (status != 0) {
    // A drop that could not be read is not found, whatever the operator answered.
    check_read(files, name, status);
    return read;
  }
  if (!real_drop_time(record)) {
    refuse_drop_time(files, record);
    return read;
  }
  take_record(place, record, extended, d, read.report);
  d.found = 1;
  read.status = Status::kOk;
  return read;
}

FoundDrop find_drop(FileAccess& files, const DropPlace& place, const ReportValues& report) {
  FoundDrop found{.report = report};
  DropInfo& d = found.drop;
  ProbeDirFile dir;
  if (ok(open_probe_dir(files, dir, true))) {
    for (int32_t n = 1;; ++n) {
      if (!ok(read_probe_dir_record(files, dir, n, d, found.report))) break;
      if (int32_t(d.drop_number) == report.requested_drop()) {
        dir.channel.close();
        FoundDrop read = read_drop_file(files, place, d, found.report);
        if (ok(read.status)) return read;
        found.report = std::move(read.report);
        break;
      }
    }
  }
  found.status = Status::kFailed;
  d.found = 0;
  d.drop_number = 0;
  d.probe_code = 0;
  return found;
}

int16_t drop_sent_mark(int16_t sent_mark_code, int16_t transmitter_state) {
  int32_t mark = sent_mark_code;
  if (transmitter_state < 0) mark -= (int32_t(transmitter_state) + 1) * 30;
  // Held at the 16-bit limits: a wrapped value could pass for a two-digit mark.
  return int16_t(std::clamp<int32_t>(mark, INT16_MIN, INT16_MAX));
}

void DropMarks::release() {
  drop_lock_.reset();
  drop_file_.close();
  dir_.held_lock.reset();
  dir_.held_record = 0;
  dir_.channel.close();
}

Status DropMarks::hold(FileAccess& files, const DropPlace& place, int32_t requested) {
  release();
  busy_.clear();
  Status status = open_probe_dir(files, dir_, true);
  if (!ok(status)) return status;
  for (record_ = 1;; ++record_) {
    status = read_probe_dir_record(files, dir_, record_, drop_, values_);
    if (!ok(status)) {
      release();
      return status;
    }
    if (int32_t(drop_.drop_number) == requested) break;
  }
  // Held and read again: the record written back is the one the lock keeps.
  status = hold_probe_dir_record(files, dir_, record_);
  if (value_of(status) == EAGAIN)
    busy_ = dir_.name;
  else if (!ok(status))
    check_write(files, dir_.name, value_of(status));
  else
    status = read_probe_dir_record(files, dir_, record_, drop_, values_);  // shows its own failure
  if (!ok(status)) {
    release();
    return status;
  }

  if (!open_drop_file(files, place, drop_, drop_name_, drop_file_)) {
    files.console.screen.new_line();
    files.console.screen.write(" Drop" + format_int_field(requested, 4, 1) + " not found", files.console.colours.fg,
                               files.console.colours.bg);
    release();
    return Status::kFailed;
  }
  drop_lock_ = std::make_unique<FileLock>(files.console.clock, drop_file_.file(), true, 0, 0);
  int16_t result = int16_t(drop_lock_->status());
  if (result == EAGAIN) {
    busy_ = drop_name_;
    release();
    return status_of(result);
  }
  if (check_write(files, drop_name_, result)) {
    release();
    return status_of(result);
  }
  std::vector<uint8_t> bytes;
  DropRecord record;
  bool extended = false;
  result = read_whole(drop_file_.file(), bytes);
  if (result == 0) result = read_drop_bytes(bytes, record, extended, &where_);
  if (check_read(files, drop_name_, result)) {
    release();
    return status_of(result);
  }
  for (size_t i = 0; i < 2; ++i) old_mark_[i] = char(bytes[where_.file_offset(kDropSentMarkOffset + i)]);
  return Status::kOk;
}

void DropMarks::stamp(FileAccess& files, int16_t mark) {
  if (!drop_lock_) return;
  drop_.sent_mark = mark;
  if (!ok(write_probe_dir_record(files, dir_, record_, drop_, values_))) {
    release();
    return;
  }
  // Only the sent mark changes, in the layout the record has: it keeps every other
  // byte, its length and its framing.
  // The mark's two bytes may lie in two blocks: when the second can not be
  // written, the first gets its old byte back, so half a mark never reads as sent.
  File& file = drop_file_.file();
  const size_t low = where_.file_offset(kDropSentMarkOffset), high = where_.file_offset(kDropSentMarkOffset + 1);
  const char mark_bytes[2] = {char(uint8_t(uint16_t(mark))), char(uint8_t(uint16_t(mark) >> 8))};
  int16_t status = int16_t(write_all_at(file, low, {&mark_bytes[0], 1}));
  if (status == 0) {
    status = int16_t(write_all_at(file, high, {&mark_bytes[1], 1}));
    if (status != 0) write_all_at(file, low, {&old_mark_[0], 1});
  }
  if (status == 0) status = int16_t(file.sync());
  check_write(files, drop_name_, status);
  release();
}

}  // namespace morb
