#pragma once
// DropInfo, the current XBT drop, and the routines that find it in PROBE.DIR,
// read its drop file and stamp it as sent.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_access.hpp"
#include "devices/file_lock.hpp"
#include "devices/status.hpp"
#include "reports/drop_file.hpp"
#include "reports/message_config.hpp"
#include "reports/probe_dir.hpp"

namespace morb {

constexpr int kMaxProfilePoints = 29;

// Report values and texts the drop fills besides the profile points.
constexpr int kProbeDirText = 11;          // text in PROBE.DIR columns 37-39 and the drop file
constexpr int kPointCountValue = 45;
constexpr int kPointDepthValues = 89;      // value 89 + i: depth of point i (tenths of a metre)
constexpr int kPointTempValues = 119;      // value 119 + i: temperature of point i (hundredths of a degree)
constexpr int kBottomDepthValue = 325;
constexpr int kValue326 = 326;
constexpr int kInstrumentValue = 327;      // instrument index (WMO table 1770 without its last digit)
constexpr int kRecorderValue = 349;        // WMO table 4770
constexpr int kValue355 = 355;
constexpr int kFallRateVariantValue = 356;
constexpr int kMaxDepthValue = 366;        // maximum depth of the probe type, metres
constexpr int kInstrumentCodeValue = 367;  // instrument index * 10 + variant

// The drop date and time. After reading: year since 1900 (a two-digit year below
// 80 plus 100), month 0-11.
struct DropTime {
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t second = 0;
};

struct DropInfo {
  float depth_reached = 0;  // metres: maximum depth of the probe type, then depth at the last sample
  int16_t sample_count = 0;
  float coef_a = 0;  // fall rate: depth = coef_a * t - coef_b * t^2, t in seconds
  float coef_b = 0;
  int16_t format_version = 0;  // of the acquisition program (below 100: times 10)
  int16_t drop_number = 0;
  int16_t updated = 0;  // cleared when a search starts
  int16_t found = 0;    // 1 when the requested drop was found and read
  int16_t point_count = 0;                            // selected profile points, 0 to 29
  std::array<int16_t, kMaxProfilePoints> point_depth{};  // tenths of a metre
  std::array<int16_t, kMaxProfilePoints> point_temp{};   // hundredths of a degree C
  int16_t sent_mark = 0;     // nonzero when the drop was sent
  int16_t new_equation = 0;  // nonzero: the file carries the instrument group data
  int16_t probe_code = 0;
  DropTime time;
  int32_t time_seconds = 0;  // the drop time (second 0) as seconds since 1970 UTC
  DropTime instrument_time;  // the second date-time of the extended layout
  float latitude = 0;        // degrees, north positive
  float longitude = 0;       // degrees, east positive
  std::vector<int16_t> samples;  // the raw profile, 10 samples a second
};

// A stored two-digit year below 80 is in the 2000s (plus 100); the stored month
// 1-12 is held 0-based.
void adjust_drop_year_month(int16_t& year, int16_t& month);

// The two-digit year of a drop year held as years since 1900 (105 gives 5).
int16_t year_of_century(int16_t year);

// The drop file name of a drop: probe code, year of century, month, day, ".",
// drop number ("05990307.023").
std::string drop_file_name(const DropInfo& drop);

// What the drop readers need besides the files: the data directory of
// xbtmet.cfg (blank-padded, ending with a backslash) and the two XBT recorder
// flags of CFSYS.CFG, which name the recorder of a short-layout drop.
struct DropPlace {
  std::string data_dir;
  bool recorder_flag_a = false;
  bool recorder_flag_b = false;
};

// A drop as read: status kOk when the requested drop was found and read
// (drop.found 1), kFailed otherwise (found, drop_number and probe_code 0); the
// report values with what the drop fills.
struct FoundDrop {
  Status status = Status::kFailed;
  DropInfo drop{};
  ReportValues report{};
};

// Finds the drop numbered value 364 of report in PROBE.DIR and reads its drop
// file.
FoundDrop find_drop(FileAccess& files, const DropPlace& place, const ReportValues& report);

// Reads the drop file of entry (a drop as its PROBE.DIR record gives it) over
// entry and report: the extended layout first, the short one of earlier
// acquisition programs second. drop.found tells the outcome.
FoundDrop read_drop_file(FileAccess& files, const DropPlace& place, const DropInfo& entry, const ReportValues& report);

// The sent mark a drop is stamped with: sent_mark_code, less (state + 1) * 30
// for a negative transmitter state, held within 16 bits.
int16_t drop_sent_mark(int16_t sent_mark_code, int16_t transmitter_state);

// The two sent marks of a drop, its PROBE.DIR record and its drop file, held
// under exclusive locks from before its report is loaded until both are
// stamped, so that both are written or neither.
class DropMarks {
 public:
  DropMarks() = default;
  DropMarks(const DropMarks&) = delete;
  DropMarks& operator=(const DropMarks&) = delete;

  // Finds the drop numbered requested in PROBE.DIR, locks its record and its
  // drop file (each waited for a bounded time) and reads both under the locks.
  // kOk when both are held. Otherwise nothing is held; busy() names the file
  // another program kept locked, else the failure was shown (a missing drop file
  // as " Drop nnn not found"; a drop not in PROBE.DIR quietly).
  Status hold(FileAccess& files, const DropPlace& place, int32_t requested);
  const std::string& busy() const { return busy_; }

  // Writes mark into the PROBE.DIR record and then into the drop file, in place,
  // each flushed to disk; the drop file is left alone when the record could not
  // be written. Failures go to the error dialog.
  void stamp(FileAccess& files, int16_t mark);

 private:
  void release();

  ProbeDirFile dir_;
  int32_t record_ = 0;
  DropInfo drop_;
  ReportValues values_;
  FileChannel drop_file_;
  std::string drop_name_;
  std::unique_ptr<FileLock> drop_lock_;
  RecordSpan where_;
  char old_mark_[2] = {};  // the drop file's mark bytes as read, put back when half a mark was written
  std::string busy_;
};

}  // namespace morb
