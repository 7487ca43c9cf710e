#pragma once
// One item of a report as it is made and as it is loaded into the transmitter:
// a group or word, and whether the echo on the screen goes on on the next line
// after it (display only).
#include <span>
#include <string>

namespace morb {

struct MessageItem {
  std::string text;
  bool new_line_after = false;
  bool operator==(const MessageItem&) const = default;
};

// The items as the transmitter stores them: each without its trailing blanks,
// one blank between items (an item of blanks only still keeps its blank).
std::string joined_items(std::span<const MessageItem> items);

}  // namespace morb
