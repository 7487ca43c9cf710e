#pragma once
// Fields of bufrs.cfg, the report values and texts that the suite gives the reports.
#include <optional>

#include "field.hpp"

namespace morb::config {

// Value index of the reports, shown as a number, as one of names, or "missing".
Field report_value(std::string key, int index, std::string about,
                   std::vector<std::pair<std::string, int32_t>> names);
// Text index of the reports (30 characters in the file).
Field report_text(std::string key, int index, std::string about);

// bufrs.value.N (0 to 369) and bufrs.text.N (0 to 31); nullopt for another key.
std::optional<Field> numbered_bufrs_field(std::string_view key);
// The numbered fields the station's bufrs.cfg holds, beyond the named ones.
std::vector<Field> present_bufrs_fields(const Station& station);

}  // namespace morb::config
