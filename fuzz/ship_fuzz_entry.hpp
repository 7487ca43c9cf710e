#pragma once
// Fuzz entries of the SHIP report inputs, shared by the libFuzzer targets and the
// normal test that replays their seeds: the last record of MET.DAT and the
// free-text BBXX report. Each returns false when a property breaks.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "reports/message_config.hpp"
#include "reports/met_record.hpp"
#include "reports/ship_check.hpp"

namespace morb::fuzz {

// MET.DAT bytes: the last line lies where it was found, and its stamp keeps every
// field of the report and reads back as sent.
inline bool met_dat_fuzz_one(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LastLine last;
  if (find_last_line(bytes, 0, last) != 0) return true;
  if (last.start + last.line.size() + last.rest.size() != size) return false;
  if (bytes.substr(last.start, last.line.size()) != last.line) return false;
  MetRecord record;
  if (parse_met_record(last.line, record) != 0) return true;
  const std::string stamped = stamp_met_record(record, {26, 12, 31, 14, 5, 10}, 7);
  if (stamped.size() != std::max(kMetRecordLength, last.line.size())) return false;
  MetRecord again;
  if (parse_met_record(stamped, again) != 0) return false;
  return again.sent() && again.call_sign == record.call_sign && again.groups == record.groups &&
         again.text11 == record.text11 && again.kept == record.kept;
}

// A BBXX report text of any bytes: the decoding stays inside the text and the slots.
inline bool ship_check_fuzz_one(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 600));
  text.resize(600, ' ');
  const ShipCheck check = decode_ship_report(text, ReportValues{});
  if (check.text.size() != 600 || check.groups < 0 || check.groups > (600 - 4) / 5) return false;
  for (const auto& s : check.slots.slots)
    if (s.size() != 5) return false;
  return check.report.call_sign().size() == kReportTextLength;
}

}  // namespace morb::fuzz
