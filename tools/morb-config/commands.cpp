#include "commands.hpp"

#include <fmt/format.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "devices/atomic_file.hpp"
#include "bufrs_fields.hpp"
#include "field.hpp"
#include "sample_settings_text.hpp"
#include "settings_file.hpp"
#include "station_dir.hpp"

namespace morb::config {

namespace {

constexpr const char* kSettingsName = "morb.toml";

const char* const kUsage =
    "Usage: morb-config init [--force] [DIR] [KEY=VALUE...]\n"
    "       morb-config show [DIR] [FILE|KEY...]\n"
    "       morb-config set DIR KEY=VALUE...\n"
    "       morb-config check [DIR]\n"
    "       morb-config log [DIR] [-n COUNT]\n"
    "       morb-config decode TEXT... | - | --log N [DIR]\n"
    "Creates, shows, changes and checks the files of a MORB station directory\n"
    "(CFSYS.CFG, CFGOES.CFG, CFGPS.CFG, bufrs.cfg, xbtmet.cfg, install.cfg, morb.toml).\n"
    "KEY names a field as show prints it, e.g. goes.model=synergetics or clock.mode=virtual\n"
    "(morb.toml's [gps] keys are morb.toml:gps.KEY; gps.KEY are CFGPS.CFG's); see morb-config(1).\n";

// One KEY=VALUE argument: a field of a station file or a key of morb.toml.
struct Assignment {
  std::optional<Field> field;
  std::optional<SettingsKey> setting;
  std::string value;
};

bool is_assignment(const std::string& a) { return a.find('=') != std::string::npos; }

bool is_directory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_settings_name(const std::string& name) { return strcasecmp(name.c_str(), kSettingsName) == 0; }

// Reads KEY=VALUE arguments into the fields they name; prints one line for the
// first that is not a known key.
std::optional<std::vector<Assignment>> assignments(const Args& args, std::ostream& err) {
  std::vector<Assignment> out;
  for (const std::string& a : args) {
    const size_t eq = a.find('=');
    const std::string key = a.substr(0, eq);
    Assignment one{find_field(key), std::nullopt, a.substr(eq + 1)};
    if (!one.field) one.setting = settings_key(key);
    if (!one.field && !one.setting) {
      err << fmt::format("morb-config: {}: unknown key (morb-config show lists the keys)\n", key);
      return std::nullopt;
    }
    out.push_back(std::move(one));
  }
  return out;
}

bool changes_settings(const std::vector<Assignment>& list) {
  return std::any_of(list.begin(), list.end(), [](const Assignment& a) { return a.setting.has_value(); });
}

// Sets every assignment in station and settings; on the first refusal prints one
// line naming the key and returns its status (2 a refused value, 1 the file).
int apply(const std::vector<Assignment>& list, Station& station, SettingsFile& settings, std::ostream& err) {
  for (const Assignment& a : list) {
    if (a.setting) {
      if (SettingChange change = set_setting(settings, *a.setting, a.value); change.status != 0) {
        err << "morb-config: " << change.message << "\n";
        return change.status;
      }
    } else if (std::string why = a.field->set(station, a.value); !why.empty()) {
      err << fmt::format("morb-config: {}: {}\n", a.field->key, why);
      return 2;
    }
  }
  return 0;
}

// The comment column stays where it was; a long line keeps two blanks before it.
std::string aligned(const std::string& line, const std::string& about) { return fmt::format("{:<43}  # {}\n", line, about); }

std::string show_line(const Field& f, const Station& s) { return aligned(fmt::format("{} = {}", f.key, f.show(s)), f.about); }

std::string show_line(const SettingsKey& k, const SettingsFile& file) {
  const std::optional<std::string> value = k.show(*file.settings);
  if (!value) return fmt::format("# {}: not set ({})\n", k.spelling, k.about);
  return aligned(fmt::format("{} = {}", k.spelling, *value), given_in_file(file, k) ? k.about : k.about + " (default)");
}

void show_file(FileId file, const StationDir& sd, std::ostream& out) {
  const FileState& st = sd.state(file);
  std::string head = fmt::format("# {}", st.path);
  if (!st.problem.empty()) {
    out << head << ": " << st.problem << "\n\n";
    return;
  }
  if (record_size(file) != 0) head += fmt::format(" ({} bytes, little-endian)", sd.station.raw[size_t(file)].size());
  out << head << "\n";
  for (const Field& f : all_fields())
    if (f.file == file) out << show_line(f, sd.station);
  if (file == FileId::Bufrs)
    for (const Field& f : present_bufrs_fields(sd.station)) out << show_line(f, sd.station);
  out << "\n";
}

// morb.toml as the program reads it, every key with its value; false when the
// program refuses the file.
bool show_settings(const SettingsFile& file, std::ostream& out) {
  if (!file.settings) {
    out << "# " << file.error.text() << "\n\n";
    return false;
  }
  out << "# " << file.path << (file.present ? "" : ": missing, the built-in defaults hold") << "\n";
  for (const SettingsKey& k : settings_keys(*file.settings)) out << show_line(k, file);
  out << "\n";
  return true;
}

}  // namespace

std::string sample_settings(const std::string& station_dir) {
  std::string text(kSampleSettings);
  const std::string mark = "<station directory>";
  if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), station_dir);
  return text;
}

int init_command(const Args& args, std::ostream& out, std::ostream& err) {
  bool force = false;
  std::string dir;
  Args keys;
  for (const std::string& a : args) {
    if (a == "--force")
      force = true;
    else if (is_assignment(a))
      keys.push_back(a);
    else if (dir.empty() && !a.empty() && a[0] != '-')
      dir = a;
    else {
      err << kUsage;
      return 2;
    }
  }
  if (dir.empty()) dir = ".";
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(dir, ec).lexically_normal().string();
  std::string station_root = ec ? dir : absolute;
  if (station_root.size() > 1 && station_root.back() == '/') station_root.pop_back();

  Station station = default_station();
  SettingsFile settings;
  settings.path = station_path(dir, kSettingsName);
  settings.text = sample_settings(station_root);
  settings.settings = parse_settings(settings.text, settings.path, settings.error);
  if (!settings.settings) {
    err << "morb-config: the sample settings do not read: " << settings.error.text() << "\n";
    return 1;
  }
  auto list = assignments(keys, err);
  if (!list) return 2;
  if (int status = apply(*list, station, settings, err); status != 0) return status;

  std::filesystem::create_directories(dir, ec);
  if (!is_directory(dir)) {
    err << fmt::format("morb-config: {} can not be made a directory: {}\n", dir, ec ? ec.message() : "not a directory");
    return 1;
  }
  StationDir sd;
  sd.dir = dir;
  sd.station = station;
  for (FileId f : kFiles) sd.state(f).path = station_path(dir, file_name(f));
  if (!force) {
    std::string there;
    for (FileId f : kFiles)
      if (::access(sd.state(f).path.c_str(), F_OK) == 0) there += std::string(there.empty() ? "" : ", ") + file_name(f);
    if (::access(settings.path.c_str(), F_OK) == 0) there += std::string(there.empty() ? "" : ", ") + kSettingsName;
    if (!there.empty()) {
      err << fmt::format("morb-config: {} already holds {}: nothing written (--force overwrites)\n", dir, there);
      return 1;
    }
  }
  for (FileId f : kFiles)
    if (std::string why = save_file(sd, f); !why.empty()) {
      err << "morb-config: " << why << "\n";
      return 1;
    }
  if (std::string why = save_settings_file(settings); !why.empty()) {
    err << "morb-config: " << why << "\n";
    return 1;
  }
  // Where the observations are looked for: the data directory of the default
  // xbtmet.cfg (C:\DATA\) and SDATA\ of TESAC.DAT, both in the station.
  std::filesystem::create_directories(std::filesystem::path(dir) / "data", ec);
  std::filesystem::create_directories(std::filesystem::path(dir) / "SDATA", ec);
  out << fmt::format("morb-config: station made in {}\n", dir);
  return 0;
}

int show_command(const Args& args, std::ostream& out, std::ostream& err) {
  std::string dir = ".";
  size_t first = 0;
  if (!args.empty() && is_directory(args[0])) {
    dir = args[0];
    first = 1;
  }
  StationDir sd = load_station(dir);
  const SettingsFile settings = load_settings_file(dir);
  std::vector<FileId> files;
  bool whole_settings = false;
  std::vector<Assignment> keys;
  for (size_t i = first; i < args.size(); ++i) {
    if (auto f = file_by_name(args[i])) {
      files.push_back(*f);
    } else if (is_settings_name(args[i])) {
      whole_settings = true;
    } else if (auto list = assignments({args[i]}, err)) {
      keys.push_back(std::move(list->front()));
    } else {
      return 2;
    }
  }
  int status = 0;
  for (const Assignment& key : keys) {
    if (key.setting) {
      if (!settings.settings) {
        err << fmt::format("morb-config: {}: {}\n", key.setting->spelling, settings.error.text());
        status = 1;
      } else {
        out << show_line(*key.setting, settings);
      }
      continue;
    }
    const FileState& st = sd.state(key.field->file);
    if (!st.problem.empty()) {
      err << fmt::format("morb-config: {}: {} {}\n", key.field->key, st.path, st.problem);
      status = 1;
      continue;
    }
    out << show_line(*key.field, sd.station);
  }
  if (files.empty() && keys.empty() && !whole_settings) {
    files.assign(kFiles.begin(), kFiles.end());
    whole_settings = true;
  }
  for (FileId f : files) {
    show_file(f, sd, out);
    if (!sd.state(f).problem.empty()) status = 1;
  }
  if (whole_settings && !show_settings(settings, out)) status = 1;
  return status;
}

int set_command(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2 || !is_assignment(args[1]) || is_assignment(args[0])) {
    err << kUsage;
    return 2;
  }
  const std::string& dir = args[0];
  if (!is_directory(dir)) {
    err << fmt::format("morb-config: {} is not a directory\n", dir);
    return 1;
  }
  StationDir sd = load_station(dir);
  SettingsFile settings = load_settings_file(dir);
  auto list = assignments(Args(args.begin() + 1, args.end()), err);
  if (!list) return 2;
  for (const Assignment& a : *list) {
    if (a.setting) continue;
    if (const FileState& st = sd.state(a.field->file); !st.problem.empty()) {
      err << fmt::format("morb-config: {}: {} {}: nothing written (morb-config init makes a station)\n", a.field->key,
                         st.path, st.problem);
      return 1;
    }
  }
  // A file that can not be read is not replaced by one made of the keys set.
  if (changes_settings(*list) && !settings.settings && settings.error.line == 0) {
    err << fmt::format("morb-config: {}: nothing written\n", settings.error.text());
    return 1;
  }
  if (int status = apply(*list, sd.station, settings, err); status != 0) return status;
  std::vector<FileId> changed;
  for (const Assignment& a : *list)
    if (a.field && std::find(changed.begin(), changed.end(), a.field->file) == changed.end())
      changed.push_back(a.field->file);
  for (FileId f : changed) {
    if (std::string why = save_file(sd, f); !why.empty()) {
      err << "morb-config: " << why << "\n";
      return 1;
    }
  }
  if (changes_settings(*list))
    if (std::string why = save_settings_file(settings); !why.empty()) {
      err << "morb-config: " << why << "\n";
      return 1;
    }
  for (const Assignment& a : *list)
    out << (a.setting ? show_line(*a.setting, settings) : fmt::format("{} = {}\n", a.field->key, a.field->show(sd.station)));
  return 0;
}

int run(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  const Args rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return 0;
  }
  using Command = int (*)(const Args&, std::ostream&, std::ostream&);
  static const std::pair<std::string_view, Command> kCommands[] = {
      {"init", init_command}, {"show", show_command}, {"set", set_command},
      {"check", check_command}, {"log", log_command}, {"decode", decode_command},
  };
  for (const auto& [name, command_function] : kCommands)
    if (command == name) return command_function(rest, out, err);
  err << fmt::format("morb-config: unknown command \"{}\"\n", command) << kUsage;
  return 2;
}

}  // namespace morb::config
