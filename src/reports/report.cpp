#include "reports/report.hpp"

namespace morb {

std::string Report::text() const { return joined_items(items); }

int16_t Report::length() const { return int16_t(text().size()); }

}  // namespace morb
