#include "commands.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "devices/atomic_file.hpp"
#include "field.hpp"
#include "bufrs_fields.hpp"
#include "sample_settings_text.hpp"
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
    "KEY names a field as show prints it, e.g. goes.model=synergetics; see morb-config(1).\n";

struct Assignment {
  Field field;
  std::string value;
};

bool is_assignment(const std::string& a) { return a.find('=') != std::string::npos; }

bool is_directory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads KEY=VALUE arguments into the fields they name; prints one line for the
// first that is not a known key.
std::optional<std::vector<Assignment>> assignments(const Args& args, std::ostream& err) {
  std::vector<Assignment> out;
  for (const std::string& a : args) {
    const size_t eq = a.find('=');
    const std::string key = a.substr(0, eq);
    std::optional<Field> field = find_field(key);
    if (!field) {
      err << fmt::format("morb-config: {}: unknown key (morb-config show lists the keys)\n", key);
      return std::nullopt;
    }
    out.push_back({std::move(*field), a.substr(eq + 1)});
  }
  return out;
}

// Sets every assignment in station; on the first refusal prints one line naming
// the key and returns false.
bool apply(const std::vector<Assignment>& list, Station& station, std::ostream& err) {
  for (const Assignment& a : list)
    if (std::string why = a.field.set(station, a.value); !why.empty()) {
      err << fmt::format("morb-config: {}: {}\n", a.field.key, why);
      return false;
    }
  return true;
}

std::string show_line(const Field& f, const Station& s) {
  std::string line = fmt::format("{} = {}", f.key, f.show(s));
  return fmt::format("{:<44} # {}\n", line, f.about);
}

void show_file(FileId file, const StationDir& sd, const std::vector<const Field*>& only, std::ostream& out) {
  const FileState& st = sd.state(file);
  std::string head = fmt::format("# {}", st.path);
  if (!st.problem.empty()) {
    out << head << ": " << st.problem << "\n\n";
    return;
  }
  if (record_size(file) != 0) head += fmt::format(" ({} bytes, little-endian)", sd.station.raw[size_t(file)].size());
  out << head << "\n";
  for (const Field& f : all_fields())
    if (f.file == file && (only.empty() || std::find(only.begin(), only.end(), &f) != only.end()))
      out << show_line(f, sd.station);
  if (file == FileId::Bufrs && only.empty())
    for (const Field& f : present_bufrs_fields(sd.station)) out << show_line(f, sd.station);
  out << "\n";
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
  Station station = default_station();
  auto list = assignments(keys, err);
  if (!list || !apply(*list, station, err)) return 2;

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!is_directory(dir)) {
    err << fmt::format("morb-config: {} can not be made a directory: {}\n", dir, ec ? ec.message() : "not a directory");
    return 1;
  }
  StationDir sd;
  sd.dir = dir;
  sd.station = station;
  for (FileId f : kFiles) sd.state(f).path = station_path(dir, file_name(f));
  const std::string settings_path = station_path(dir, kSettingsName);
  if (!force) {
    std::string there;
    for (FileId f : kFiles)
      if (::access(sd.state(f).path.c_str(), F_OK) == 0) there += std::string(there.empty() ? "" : ", ") + file_name(f);
    if (::access(settings_path.c_str(), F_OK) == 0) there += std::string(there.empty() ? "" : ", ") + kSettingsName;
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
  const std::string absolute = std::filesystem::absolute(dir, ec).lexically_normal().string();
  std::string station_root = ec ? dir : absolute;
  if (station_root.size() > 1 && station_root.back() == '/') station_root.pop_back();
  if (int e = write_file_atomically(settings_path, sample_settings(station_root)); e != 0) {
    err << fmt::format("morb-config: {} can not be written: {}\n", settings_path, std::strerror(e));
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
  std::vector<FileId> files;
  std::vector<std::optional<Field>> keys;
  for (size_t i = first; i < args.size(); ++i) {
    if (auto f = file_by_name(args[i])) {
      files.push_back(*f);
    } else if (auto field = find_field(args[i])) {
      keys.push_back(std::move(field));
    } else {
      err << fmt::format("morb-config: {}: neither a file of the station nor a key\n", args[i]);
      return 2;
    }
  }
  int status = 0;
  for (const auto& field : keys) {
    const FileState& st = sd.state(field->file);
    if (!st.problem.empty()) {
      err << fmt::format("morb-config: {}: {} {}\n", field->key, st.path, st.problem);
      status = 1;
      continue;
    }
    out << show_line(*field, sd.station);
  }
  if (files.empty() && keys.empty()) files.assign(kFiles.begin(), kFiles.end());
  for (FileId f : files) {
    show_file(f, sd, {}, out);
    if (!sd.state(f).problem.empty()) status = 1;
  }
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
  auto list = assignments(Args(args.begin() + 1, args.end()), err);
  if (!list) return 2;
  for (const Assignment& a : *list)
    if (const FileState& st = sd.state(a.field.file); !st.problem.empty()) {
      err << fmt::format("morb-config: {}: {} {}: nothing written (morb-config init makes a station)\n", a.field.key,
                         st.path, st.problem);
      return 1;
    }
  if (!apply(*list, sd.station, err)) return 2;
  std::vector<FileId> changed;
  for (const Assignment& a : *list)
    if (std::find(changed.begin(), changed.end(), a.field.file) == changed.end()) changed.push_back(a.field.file);
  for (FileId f : changed) {
    if (std::string why = save_file(sd, f); !why.empty()) {
      err << "morb-config: " << why << "\n";
      return 1;
    }
  }
  for (const Assignment& a : *list) out << fmt::format("{} = {}\n", a.field.key, a.field.show(sd.station));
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
  if (command == "init") return init_command(rest, out, err);
  if (command == "show") return show_command(rest, out, err);
  if (command == "set") return set_command(rest, out, err);
  if (command == "check") return check_command(rest, out, err);
  if (command == "log") return log_command(rest, out, err);
  if (command == "decode") return decode_command(rest, out, err);
  err << fmt::format("morb-config: unknown command \"{}\"\n", command) << kUsage;
  return 2;
}

}  // namespace morb::config
