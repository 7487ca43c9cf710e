#pragma once
// Fuzz entry of the coded-message decoder, shared by the libFuzzer target and the
// normal test that replays its seeds. Beyond "no fault, no read past the text",
// it returns false when a property breaks: a message is either refused with no
// kind, or recognised with every stored group five characters wide and every
// count within its array.
#include <algorithm>
#include <cstdint>
#include <string>

#include "reports/message_config.hpp"
#include "reports/profile_message.hpp"
#include "reports/tesac_report.hpp"

namespace morb::fuzz {

inline bool coded_message_fuzz_one(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 600));
  text.resize(600, ' ');
  const CodedMessage coded = decode_coded_text(text, 126, ReportValues{});
  const ReportValues& report = coded.report;
  const ProfileMessage& p = coded.profile;
  const int32_t type = report.message_type();
  if (!ok(coded.status)) return coded.status == Status::kFailed && type == 0;
  if (type == kMessageTypeMet || type == kMessageTypeNnxx) return true;
  if (type != kMessageTypeBathy && type != kMessageTypeTesac && type != kMessageTypeCurrentProfile) return false;
  auto five = [](const std::string& g) { return g.size() == 5; };
  for (int k : {1, 2, 3, 4, 5, 6, 7, 9, 10})
    if (!five(p.slot(k))) return false;
  if (p.level_group_count < 0 || p.level_group_count > 50) return false;
  if (p.tesac_level_count < 0 || p.tesac_level_count > kMaxTesacLevels) return false;
  if (!std::all_of(p.level_groups.begin(), p.level_groups.begin() + p.level_group_count, five)) return false;
  if (type != kMessageTypeBathy) {
    if (!std::all_of(p.depth_groups.begin(), p.depth_groups.begin() + p.tesac_level_count, five)) return false;
    if (type == kMessageTypeCurrentProfile && !five(p.current_section)) return false;
  }
  return report.call_sign().size() == kReportTextLength;
}

}  // namespace morb::fuzz
