/*
 * Builds a report's stored text by joining its items with single blanks.
 */
#include "base/message_item.hpp"

namespace morb {

std::string joined_items(std::span<const MessageItem> items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ' ';
    // For an item of blanks only this is npos, and nothing but the separator is added.
    const size_t end = items[i].text.find_last_not_of(' ');
    text.append(items[i].text, 0, end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

}  // namespace morb
