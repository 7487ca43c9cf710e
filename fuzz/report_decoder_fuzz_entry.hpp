#pragma once
// Fuzz entry of the report decoder and its printers, shared by the libFuzzer
// target and the normal test that replays its seeds. Beyond "no fault, no read
// past the text", it returns false when a property breaks: the groups of the
// text (split at blanks and line ends) are the decoded groups that hold text, in
// order, none left out, none twice; a group without text is the decoder's note
// of one missing, so a fault; the form is one of the three or none, and none is
// the identifier's fault first; and every printed line, and every fault the
// transmission log keeps, is printable ASCII.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_decoder.hpp"

namespace morb::fuzz {

inline bool printable_ascii(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

inline bool report_decoder_fuzz_one(const uint8_t* data, size_t size) {
  // Beyond any report a transmitter takes; the decoder reads it in one pass.
  const std::string_view text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 2000));
  std::vector<std::string_view> groups;
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  for (size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;
       at = text.find_first_not_of(kBlanks, at)) {
    const size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
    groups.push_back(text.substr(at, end - at));
    at = end;
  }
  const DecodedReport report = decode_report(text);
  if (report.groups.empty()) return false;
  if (report.form.empty() && report.first_fault() != &report.groups[0]) return false;
  if (!report.form.empty() && report.form != "FM 13 SHIP" && report.form != "FM 63 BATHY" &&
      report.form != "FM 64 TESAC")
    return false;
  size_t next = 0;
  for (const DecodedGroup& g : report.groups) {
    if (g.group.empty()) {
      if (g.decodes()) return false;
    } else if (next >= groups.size() || g.group != groups[next++]) {
      return false;
    }
    if (g.meaning.empty() || !printable_ascii(g.fault) || !printable_ascii(decoded_line(g)) ||
        !printable_ascii(fault_line(g)))
      return false;
  }
  if (next != groups.size()) return false;
  const DecodedGroup* fault = report.first_fault();
  return fault == nullptr || !fault->decodes();
}

}  // namespace morb::fuzz
