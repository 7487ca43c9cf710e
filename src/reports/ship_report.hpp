#pragma once
// The MET run: the last SHIP report of MET.DAT as the report to load into the
// transmitter's MET slot, and its record stamped as sent once it was taken.
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "console/file_access.hpp"
#include "devices/status.hpp"
#include "reports/met_record.hpp"
#include "reports/report.hpp"

namespace morb {

// Reserved in the MET buffer for one report, whatever its items: its longest
// layout, "BBXX", a 7-character call sign, 20 groups, the "00fff" group and
// "ICE", with one blank between items.
constexpr int16_t kMetMessageLength = 4 + 1 + 7 + 21 * (1 + 5) + 1 + 3;
static_assert(kMetMessageLength == 142);

// Status of a MET.DAT whose last line is no observation (a blank line, or a
// line whose date and time columns are none): there is nothing to send.
constexpr int16_t kNoMetData = ENODATA;

// The record's report: "BBXX", the call sign, slots 1-5, slot 21 when slot 5
// gives a wind speed of 99 units, slots 6-19, and "ICE" with slot 20 unless
// slot 20 is blank.
Report met_report(const MetRecord& record);

// MET.DAT open, with its last record as read.
struct MetFile {
  FileChannel channel;
  std::string name;  // as the error dialog shows it
  LastLine last;
  MetRecord record;
};

// Opens MET.DAT and reads its last record under a shared lock. kOk, the open
// status, the read status after the error dialog has shown it, or kNoMetData
// (not shown) when the last line is no observation.
Status read_met_file(FileAccess& files, MetFile& met);

// Writes the record with its sent stamp over the last record, under an
// exclusive lock, after checking the record is still the one read; a failure
// goes to the error dialog. sent_time: year of century, month, day, hour,
// minute, second. Returns the write status.
Status stamp_met_sent(FileAccess& files, MetFile& met, const std::array<int, 6>& sent_time, int16_t mark_code);

}  // namespace morb
