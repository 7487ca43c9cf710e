#pragma once
// PROBE.DIR, the XBT drop directory: a direct-access text file of 50-character
// records, record n for the n-th drop. Records may or may not carry a line end
// (CR LF or LF); the form is taken from the file and kept when a record is
// rewritten.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/file_access.hpp"
#include "devices/file_lock.hpp"
#include "devices/status.hpp"

namespace morb {

struct DropInfo;
struct ReportValues;

constexpr size_t kProbeDirRecordLength = 50;
// Columns 1-39 hold the fields; 40-50 are blanks.
constexpr size_t kProbeDirDataColumns = 39;

// Status of a field that holds no number, or of a value that does not fit its
// columns (which the record would otherwise carry as asterisks).
constexpr int16_t kBadField = EINVAL;
constexpr int16_t kFieldDoesNotFit = EOVERFLOW;

// One record as it stands in the file (month 1-12, year of century).
struct ProbeDirRecord {
  int16_t probe_code = 0;     // columns 1-2
  int16_t drop_number = 0;    // 3-5
  int16_t year = 0;           // 6-7
  int16_t month = 0;          // 8-9
  int16_t day = 0;            // 10-11
  int16_t hour = 0;           // 12-13
  int16_t minute = 0;         // 14-15
  int16_t sample_count = 0;   // 16-19
  float latitude = 0;         // 20-26, degrees north positive, 3 decimals
  float longitude = 0;        // 27-34, degrees east positive, 3 decimals
  int16_t sent_mark = 0;      // 35-36
  std::string text = "   ";   // 37-39, ReportValues text 11
};

// Reads the fields from the first 50 characters of text (a shorter text reads as
// padded with blanks). 0 or kBadField.
int16_t parse_probe_dir_record(std::string_view text, ProbeDirRecord& record);

// The 50 characters of a record, numbers with leading zeros. 0, or
// kFieldDoesNotFit when a value does not fit its columns (text then unchanged).
int16_t format_probe_dir_record(const ProbeDirRecord& record, std::string& text);

// The record form of a file: the length of one record with its line end.
struct ProbeDirForm {
  size_t record_length = kProbeDirRecordLength;
  size_t line_end = 0;  // 0, 1 (LF) or 2 (CR LF), counted in record_length
  size_t data_length() const { return record_length - line_end; }
};
// Taken from the first line end of the file: where it lies within the first 52
// bytes, after the data columns, records end with it; otherwise records are 50
// bytes without line ends.
ProbeDirForm probe_dir_form(std::string_view head);

// The record at the start of bytes (what the file holds from the record's offset
// on, at most one record length) in the given form. 0, kBadField (also for a line
// end out of its place), or kEndOfFile when fewer than the data columns are there.
int16_t decode_probe_dir_bytes(std::string_view bytes, const ProbeDirForm& form, ProbeDirRecord& record);

// PROBE.DIR open on the file channel, with the name the error dialog shows.
struct ProbeDirFile {
  FileChannel channel;
  std::string name;
  ProbeDirForm form;
  // The record held under an exclusive lock (hold_probe_dir_record), read and
  // written under that lock alone.
  int32_t held_record = 0;
  std::unique_ptr<FileLock> held_lock;
};

// open_file kind 1 with status "OLD"; learns the record form. kOk, or the open
// status (kFailed when the file can not be opened now).
Status open_probe_dir(FileAccess& files, ProbeDirFile& file, bool report);

// Reads record n (1-based) into drop (codes, time with the year below 80 plus
// 100 and the month 0-based, sample count, position, sent mark) and text 11 of
// values. kEndOfFile past the last complete record (returned at once); another
// read failure goes through check_read.
Status read_probe_dir_record(FileAccess& files, ProbeDirFile& file, int32_t n, DropInfo& drop, ReportValues& values);

// Takes an exclusive lock on record n for the caller, waiting a bounded time for
// another program that holds it: kOk, or the lock's errno (EAGAIN when the wait
// ran out), not shown.
Status hold_probe_dir_record(FileAccess& files, ProbeDirFile& file, int32_t n);

// Writes drop and text 11 of values back into columns 1-39 of record n in place
// (month as 1-12, year of century), under a lock and flushed to disk; the status
// goes to check_write. A value that does not fit its columns writes nothing.
Status write_probe_dir_record(FileAccess& files, ProbeDirFile& file, int32_t n, const DropInfo& drop,
                              const ReportValues& values);

}  // namespace morb
