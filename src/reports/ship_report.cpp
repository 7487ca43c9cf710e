#include "reports/ship_report.hpp"

#include <algorithm>
#include <cerrno>

#include "console/console.hpp"
#include "devices/file_lock.hpp"
#include "devices/file_system.hpp"

namespace morb {

namespace {

// The last record is looked for in this many final bytes of MET.DAT; a record is
// 141 columns, so a longer line is no record of this file.
constexpr size_t kTailBytes = 4096;
// Status of a rewrite refused because the record is no longer the one sent (another
// program changed it meanwhile): stamping it would mark an unsent report as sent.
constexpr int16_t kRecordChanged = ESTALE;

// The last record of the open file, read under a shared lock.
int16_t read_last_record(Clock& clock, const FileChannel& file, LastLine& last, MetRecord& record) {
  FileLock lock(clock, file.file(), false, 0, 0);
  if (lock.status() != 0) return int16_t(lock.status());
  uint64_t size = 0;
  int16_t status = int16_t(file.file().size(size));
  const size_t offset = size > kTailBytes ? size_t(size) - kTailBytes : 0;
  std::string tail;
  if (status == 0) status = int16_t(read_up_to(file.file(), offset, size_t(size) - offset, tail));
  if (status == 0) status = find_last_line(tail, offset, last);
  if (status == 0) status = parse_met_record(last.line, record);
  return status;
}

// Writes the stamped line over the record, under an exclusive lock from the
// record on, after checking the record is still the one that was sent. A stamp
// of the same length goes over the line alone, so records appended meanwhile
// stay; a short line grows, which needs the file unchanged from it to the end.
int16_t rewrite_last_record(Clock& clock, const FileChannel& file, const LastLine& last, const std::string& stamped) {
  FileLock lock(clock, file.file(), true, last.start, 0);
  if (lock.status() != 0) return int16_t(lock.status());
  const bool same_length = stamped.size() == last.line.size();
  const std::string before = same_length ? last.line : last.line + last.rest;
  uint64_t size = 0;
  int16_t status = int16_t(file.file().size(size));
  if (status != 0) return status;
  if (!same_length && size != last.start + before.size()) return kRecordChanged;
  std::string now;
  status = int16_t(read_up_to(file.file(), last.start, before.size(), now));
  if (status != 0) return status;
  if (now != before) return kRecordChanged;
  status = int16_t(write_all_at(file.file(), last.start, same_length ? stamped : stamped + last.rest));
  if (status == 0) status = int16_t(file.file().sync());
  return status;
}

}  // namespace

Status read_met_file(FileAccess& files, MetFile& met) {
  const OpenedFile opened = open_file(files, file_kind::kMetDat, met.name, 0, "UNKNOWN", true, met.channel);
  if (!opened.open) return status_of(opened.status);
  const int16_t status = read_last_record(files.console.clock, met.channel, met.last, met.record);
  if (check_read(files, met.name, status)) return status_of(status);
  return met.record.observation() ? Status::kOk : status_of(kNoMetData);
}

Status stamp_met_sent(FileAccess& files, MetFile& met, const std::array<int, 6>& sent_time, int16_t mark_code) {
  const int16_t status = rewrite_last_record(files.console.clock, met.channel, met.last,
                                             stamp_met_record(met.record, sent_time, mark_code));
  check_write(files, met.name, status);
  return status_of(status);
}

Report met_report(const MetRecord& record) {
  Report report{"MET", kMetSlot, {{"BBXX"}, {record.call_sign, true}}};
  for (int s = 1; s <= 19; ++s) {
    report.items.push_back({record.slot(s), s == 10});
    if (s == 5 && record.slot(5).substr(3, 2) == "99") report.items.push_back({record.slot(21)});
  }
  // "ICE" introduces the ice group or text; a record without either ends with
  // its last group.
  if (record.slot(20).find_first_not_of(' ') != std::string::npos) {
    report.items.push_back({"ICE"});
    report.items.push_back({record.slot(20)});
  }
  return report;
}

}  // namespace morb
