#pragma once
// DOS file names of the suite ("C:\DATA\MET.DAT", "SDATA\TESAC.DAT") on Linux.
#include <map>
#include <string>
#include <string_view>

#include "devices/file_system.hpp"

namespace morb {

// The names of the suite's files on one file system, which also opens them.
class DosPaths {
 public:
  // base: the station directory that relative names are taken from.
  DosPaths(std::string base, std::map<char, std::string> drives, FileSystem& files = posix_file_system())
      : base_(std::move(base)), drives_(std::move(drives)), files_(&files) {}

  // The Linux path of a DOS name: drive letter to its directory, backslashes to
  // slashes, each existing component matched without regard to case. A component
  // that does not exist keeps the case it was given. An unknown drive letter gives
  // an empty path (the caller treats it as a file that can not be opened).
  std::string resolve(std::string_view dos_name) const;
  const std::string& base() const { return base_; }
  FileSystem& files() const { return *files_; }

 private:
  std::string base_;
  std::map<char, std::string> drives_;
  FileSystem* files_;
};

}  // namespace morb
