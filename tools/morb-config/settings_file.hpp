#pragma once
// morb.toml of a station as morb-config reads and changes it: one key at a time,
// line by line, so the operator's comments and layout stay; every change is read
// back with the program's own settings reader before anything is written.
#include <optional>
#include <string>
#include <string_view>

#include "devices/settings.hpp"
#include "settings_keys.hpp"

namespace morb::config {

struct SettingsFile {
  std::string path;
  bool present = false;  // on disk
  std::string text;      // as read, then as changed
  std::optional<Settings> settings;  // as the program reads text; the defaults without a file
  SettingsError error;   // why settings is empty
};

// The station's morb.toml (found without regard to case, as the program finds it).
SettingsFile load_settings_file(const std::string& dir);

// Sets one key in file.text: its value replaced in place, else a commented-out
// line of the key in its section taken back, else a line added to the section
// (the section added at the end when there is none). An empty typed value
// comments the key out, so its default holds. A text key's value is put in
// quotes unless typed in TOML quotes. status 0; 2 when the reader refuses the
// value (message: "KEY: why", in its words); 1 when the file itself stops the
// change (message names the file and line). file is unchanged unless 0.
struct SettingChange {
  int status = 0;
  std::string message;
};
SettingChange set_setting(SettingsFile& file, const SettingsKey& key, std::string_view typed);

// Whether the file itself gives key (else its default holds).
bool given_in_file(const SettingsFile& file, const SettingsKey& key);

// Writes file.text whole through a temporary file and a rename. "" or why not.
std::string save_settings_file(const SettingsFile& file);

}  // namespace morb::config
