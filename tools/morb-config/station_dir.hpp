#pragma once
// A station directory on disk: where each file is, which are there, and the
// station they decode to; the documented defaults of a new station.
#include <array>
#include <string>

#include "station.hpp"

namespace morb::config {

struct FileState {
  std::string path;
  bool present = false;
  std::string problem;  // "" or why the file as found can not be used
};

struct StationDir {
  std::string dir;
  Station station;
  std::array<FileState, kFiles.size()> files;

  FileState& state(FileId file) { return files[size_t(file)]; }
  const FileState& state(FileId file) const { return files[size_t(file)]; }
};

// The path of a file of the station, found as the program finds it (without
// regard to case); the name as given when there is none yet.
std::string station_path(const std::string& dir, const std::string& name);

// Reads every file of dir that is there; a missing or unreadable file leaves its
// record at the defaults and says so in its state.
StationDir load_station(const std::string& dir);

// Writes one file of the station atomically. "" or why not.
std::string save_file(const StationDir& station, FileId file);

// A complete station with the documented defaults (docs/station-files.md).
Station default_station();

}  // namespace morb::config
