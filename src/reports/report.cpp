#include "reports/report.hpp"

namespace morb {

std::string Report::text() const {
  std::string text;
  for (const ReportItem& item : items) {
    if (&item != &items.front()) text += ' ';
    const size_t end = item.text.find_last_not_of(' ');
    text.append(item.text, 0, end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

int16_t Report::length() const { return int16_t(text().size()); }

}  // namespace morb
