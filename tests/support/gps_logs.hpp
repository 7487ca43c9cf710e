#pragma once
// Logs recorded from real GPS receivers, kept with the tests (origin and licence in
// tests/data/gps-logs/README.md).
#include <filesystem>
#include <string>

namespace morb::test {

inline std::filesystem::path gps_logs() {
  return std::filesystem::path(MORB_SOURCE_DIR) / "tests" / "data" / "gps-logs";
}
inline std::filesystem::path gps_log(const std::string& name) { return gps_logs() / name; }

}  // namespace morb::test
