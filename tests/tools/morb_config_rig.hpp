#pragma once
// morb-config run in-process, and what show prints read back by key.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands.hpp"
#include "support/fakes.hpp"

namespace morb::config::test {

struct Result {
  int status;
  std::string out, err;
};

inline Result morb_config(Args args) {
  std::ostringstream out, err;
  const int status = run(args, out, err);
  return {status, out.str(), err.str()};
}

inline const std::vector<std::string> kStationFiles = {"CFSYS.CFG", "CFGOES.CFG", "CFGPS.CFG", "bufrs.cfg",
                                                       "xbtmet.cfg", "install.cfg", "morb.toml"};

inline std::map<std::string, std::string> contents(const morb::test::TempDir& dir) {
  std::map<std::string, std::string> all;
  for (const auto& name : kStationFiles)
    if (dir.exists(name)) all[name] = dir.read(name);
  return all;
}

// "key = value" of every line show prints, by key.
inline std::map<std::string, std::string> shown(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find(" = ");
    const size_t hash = line.find("  # ");
    std::string value = line.substr(eq + 3, hash == std::string::npos ? std::string::npos : hash - eq - 3);
    value.erase(value.find_last_not_of(' ') + 1);
    values[line.substr(0, eq)] = value;
  }
  return values;
}

}  // namespace morb::config::test
