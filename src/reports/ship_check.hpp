#pragma once
// The SHIP report checker: a free-text "BBXX" report from the coded-message file
// decoded into ReportValues and placed into the fixed group slots, shown to the
// operator as the slot names, the report's groups and the groups as placed.
#include <array>
#include <cstdint>
#include <string>

namespace morb {

struct Morb;
struct ReportValues;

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

// The decoding of check_ship_report without the screen: text is the 600-character
// report, and holds it as moved and joined when this returns (group g at 1-based
// positions 5g to 5g+4); groups (out) is the number of complete groups in it.
// True when the report was read to its end.
bool decode_ship_report(std::string& text, ReportValues& report, ShipSlots& slots, ShipWork& work, int& groups);

// Decodes the report in m.message.text (compacted to no blanks, starting with
// "BBXX") into m.report, m.ship_slots and m.ship_work, shows the three rows and
// pauses for a DOS command. A failed check leaves message_type at 0.
void check_ship_report(Morb& m);

// The ship's position three hours before the observation from its course and
// speed, by plane sailing: earlier_latitude and earlier_longitude of work.
void dead_reckon_back(ShipWork& work);

}  // namespace morb
