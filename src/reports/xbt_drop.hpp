#pragma once
// DropInfo and the XBT drop directory and drop files (placeholder).

namespace morb {

struct DropInfo {};

}  // namespace morb
