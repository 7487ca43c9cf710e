#pragma once
// ReportValues, XbtMetConfig and the message configuration files (placeholder).

namespace morb {

struct ReportValues {};
struct XbtMetConfig {};

}  // namespace morb
