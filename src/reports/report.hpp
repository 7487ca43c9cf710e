#pragma once
// A report as it goes to the transmitter: its name for the operator, the
// transmitter slot it is loaded into, and its items in order. A plain value: the
// report steps make it, the program loads it and stamps its record as sent.
#include <cstdint>
#include <string>
#include <vector>

#include "base/message_item.hpp"

namespace morb {

// Transmitter slots of the reports.
constexpr int16_t kMetSlot = 1;      // SHIP reports
constexpr int16_t kProfileSlot = 2;  // BATHY and TESAC reports

struct Report {
  std::string label;  // "MET", "BATHY", "TESAC"
  int16_t slot = 0;
  std::vector<MessageItem> items;

  // Characters of the report as loaded: each item without its trailing blanks,
  // one blank between items.
  int16_t length() const;
  // The report as loaded: the items without trailing blanks, one blank between.
  std::string text() const;
  bool operator==(const Report&) const = default;
};

}  // namespace morb
