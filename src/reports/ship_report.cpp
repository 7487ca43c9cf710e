#include "reports/ship_report.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.hpp"
#include "devices/file_lock.hpp"

namespace morb {

namespace {

// The last record is looked for in this many final bytes of MET.DAT; a record is
// 141 columns, so a longer line is no record of this file.
constexpr size_t kTailBytes = 4096;
// Status of a rewrite refused because the record is no longer the one sent (another
// program changed it meanwhile): stamping it would mark an unsent report as sent.
constexpr int16_t kRecordChanged = ESTALE;

int16_t pread_all(int fd, std::string& out, size_t offset, size_t n) {
  out.assign(n, '\0');
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd, out.data() + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return int16_t(errno);
    if (got == 0) break;
    done += size_t(got);
  }
  out.resize(done);
  return 0;
}

int16_t pwrite_all(int fd, std::string_view bytes, size_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return int16_t(errno);
    done += size_t(put);
  }
  return 0;
}

int16_t file_size(int fd, size_t& size) {
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < 0) return int16_t(errno);
  size = size_t(end);
  return 0;
}

// The last record of the open file, read under a shared lock.
int16_t read_last_record(Clock& clock, const FileChannel& file, LastLine& last, MetRecord& record) {
  FileLock lock(clock, file.fd(), false, 0, 0);
  if (lock.status() != 0) return int16_t(lock.status());
  size_t size = 0;
  int16_t status = file_size(file.fd(), size);
  const size_t offset = size > kTailBytes ? size - kTailBytes : 0;
  std::string tail;
  if (status == 0) status = pread_all(file.fd(), tail, offset, size - offset);
  if (status == 0) status = find_last_line(tail, offset, last);
  if (status == 0) status = parse_met_record(last.line, record);
  return status;
}

// Writes the stamped line over the record, under an exclusive lock from the
// record on, after checking the record is still the one that was sent. A stamp
// of the same length goes over the line alone, so records appended meanwhile
// stay; a short line grows, which needs the file unchanged from it to the end.
int16_t rewrite_last_record(Clock& clock, const FileChannel& file, const LastLine& last, const std::string& stamped) {
  FileLock lock(clock, file.fd(), true, off_t(last.start), 0);
  if (lock.status() != 0) return int16_t(lock.status());
  const bool same_length = stamped.size() == last.line.size();
  const std::string before = same_length ? last.line : last.line + last.rest;
  size_t size = 0;
  int16_t status = file_size(file.fd(), size);
  if (status != 0) return status;
  if (!same_length && size != last.start + before.size()) return kRecordChanged;
  std::string now;
  status = pread_all(file.fd(), now, last.start, before.size());
  if (status != 0) return status;
  if (now != before) return kRecordChanged;
  status = pwrite_all(file.fd(), same_length ? stamped : stamped + last.rest, last.start);
  if (status == 0 && ::fsync(file.fd()) != 0) status = int16_t(errno);
  return status;
}

}  // namespace

Status read_met_file(FileAccess& files, MetFile& met) {
  int16_t status = 0;
  if (!open_file(files, file_kind::kMetDat, met.name, status, "UNKNOWN", true, met.channel)) return status_of(status);
  status = read_last_record(files.console.clock, met.channel, met.last, met.record);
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
  Report report{"MET", kMetSlot, {{"BBXX"}, {record.call_sign, true}}, kMetMessageLength};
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
