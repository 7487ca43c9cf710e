#pragma once
// GpsConfig and CFGPS.CFG (placeholder).

namespace morb {

struct GpsConfig {};

}  // namespace morb
