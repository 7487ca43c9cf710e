#pragma once
// ClockRecord and the PC clock conversions (placeholder).

namespace morb {

struct ClockRecord {};

}  // namespace morb
