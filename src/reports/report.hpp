#pragma once
// A report as it goes to the transmitter: its name for the operator, the
// transmitter slot it is loaded into, and its items in order. A plain value: the
// report steps make it, the program loads it and stamps its record as sent.
#include <cstdint>
#include <string>
#include <vector>

namespace morb {

// Transmitter slots of the reports.
constexpr int16_t kMetSlot = 1;      // SHIP reports
constexpr int16_t kProfileSlot = 2;  // BATHY and TESAC reports

// One item of a report; the screen moves to a new line after it when
// new_line_after is set (display only).
struct ReportItem {
  std::string text;
  bool new_line_after = false;
  bool operator==(const ReportItem&) const = default;
};

struct Report {
  std::string label;  // "MET", "BATHY", "TESAC"
  int16_t slot = 0;
  std::vector<ReportItem> items;
  // Room the slot keeps for a report of this kind whatever its items (the MET
  // slot keeps room for its longest report); 0 when it needs only its own length.
  int16_t reserve = 0;

  // Characters of the report as loaded: each item without its trailing blanks,
  // one blank between items.
  int16_t length() const;
  bool operator==(const Report&) const = default;
};

}  // namespace morb
