#pragma once
// ReportValues, XbtMetConfig and the message configuration files (placeholder).
#include <string>

namespace morb {

struct ReportValues {};

// The two 50-character directory texts of xbtmet.cfg, blank-padded.
struct XbtMetConfig {
  std::string data_dir = std::string(50, ' ');
  std::string ascii_dir = std::string(50, ' ');
};

}  // namespace morb
