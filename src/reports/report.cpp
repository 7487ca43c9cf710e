#include "reports/report.hpp"

namespace morb {

int16_t Report::length() const {
  int n = items.empty() ? 0 : int(items.size()) - 1;
  for (const ReportItem& item : items) {
    const size_t end = item.text.find_last_not_of(' ');
    n += end == std::string::npos ? 0 : int(end) + 1;
  }
  return int16_t(n);
}

}  // namespace morb
