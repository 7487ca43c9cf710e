#include "reports/xbt_drop.hpp"

namespace morb {

std::string drop_file_name(const Morb&) { return "00000000.000"; }

}  // namespace morb
