#pragma once
// DropInfo and the XBT drop directory and drop files (placeholder).
#include <string>

namespace morb {

struct Morb;
struct DropInfo {};

// The drop file name of the current drop: probe code, year of century, month,
// day, ".", drop number ("05990307.023").
std::string drop_file_name(const Morb& m);

}  // namespace morb
