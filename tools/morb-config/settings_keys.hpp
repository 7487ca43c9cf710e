#pragma once
// The keys of morb.toml as morb-config names them: "section.key" as in the file
// ("ports.0x3F8", "clock.mode", "station.lock_wait"). The [gps] section's keys
// are spelt "morb.toml:gps.KEY", since gps.KEY names the fields of CFGPS.CFG;
// every other key may carry the "morb.toml:" prefix too. Whether a value is good
// is for the program's settings reader to say, not for this table.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/settings.hpp"

namespace morb::config {

struct SettingsKey {
  std::string section;   // "ports"
  std::string name;      // the key inside its section, as written into the file: "0x3F8"
  std::string spelling;  // as shown and typed: "ports.0x3F8", "morb.toml:gps.port"
  bool text = true;      // its value is a text: a typed value is put in quotes
  std::string about;
  // The value the program reads, in TOML; nullopt when none is set.
  std::function<std::optional<std::string>(const Settings&)> show;
  // Keys of the section that are its alternatives: setting one comments out the others.
  std::vector<std::string> alternatives;

  // Whether a key of the section in the file (as toml++ gives it) is this one.
  bool names(std::string_view file_key) const;
};

// The key a typed name means; nullopt when it is not a key of morb.toml.
std::optional<SettingsKey> settings_key(std::string_view typed);
// Every key, for show: the fixed ones, and a key for each port and drive settings has.
std::vector<SettingsKey> settings_keys(const Settings& settings);

// A TOML basic string of UTF-8 text: quotes, backslashes and control characters
// escaped; with ascii_only every character beyond ASCII too (for the terminal).
std::string toml_text(std::string_view text, bool ascii_only);

}  // namespace morb::config
