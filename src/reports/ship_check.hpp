#pragma once
// The SHIP report checker: a free-text "BBXX" report from the coded-message file
// decoded into ReportValues and placed into the fixed group slots, shown to the
// operator as the slot names, the report's groups and the groups as placed.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_access.hpp"
#include "reports/message_config.hpp"

namespace morb {

constexpr int kShipSlotCount = 21;

// The 21 five-character groups of a SHIP report in their fixed order; a slot the
// report does not give holds its blank form.
struct ShipSlots {
  std::array<std::string, kShipSlotCount> slots;
  ShipSlots() { clear(); }
  // Every slot to its blank form (slots 1-5 are always given: blanks).
  void clear();
  std::string& slot(int s) { return slots[size_t(s - 1)]; }
  const std::string& slot(int s) const { return slots[size_t(s - 1)]; }
};

// The slot names shown to the operator, and the blank forms, slot 1 first.
extern const std::array<const char*, kShipSlotCount> kShipSlotNames;
extern const std::array<const char*, kShipSlotCount> kShipSlotBlanks;

// Real working values of the checker, in degrees and knots.
struct ShipWork {
  float latitude = 0;
  float longitude = 0;
  float speed = 0;
  float course = 0;
  float earlier_latitude = 0;   // three hours before the observation
  float earlier_longitude = 0;
};

// What the SHIP check makes of a report.
struct ShipCheck {
  bool passed = false;  // the report was read to its end
  std::string text{};     // the 600-character report as moved and joined (group g at 1-based positions 5g to 5g+4)
  ReportValues report{};  // the values given, with what the report gives
  ShipSlots slots{};
  ShipWork work{};
  int groups = 0;  // complete groups in text
};

// The decoding of check_ship_report without the screen: text is the
// 600-character report (compacted to no blanks, starting with "BBXX").
ShipCheck decode_ship_report(std::string_view text, const ReportValues& report);

// The lines that tell the operator which groups of the report the check does
// not know, as a centre ashore reads the report (laid_out: its groups separated
// by blanks): those it has no slot for, those it shows in another group's slot,
// for a check read to its end those it leaves out, and those that do not
// decode. None when the check placed every group where it belongs.
std::vector<std::string> unknown_group_lines(const ShipCheck& check, std::string_view laid_out);

// Decodes the report, shows the three rows and the lines of unknown_group_lines,
// and pauses for a DOS command. A failed check leaves message_type at 0.
ShipCheck check_ship_report(FileAccess& files, std::string_view text, const ReportValues& report,
                            std::string_view laid_out);

// The ship's position three hours before the observation from its course and
// speed, by plane sailing: earlier_latitude and earlier_longitude of work.
void dead_reckon_back(ShipWork& work);

}  // namespace morb
