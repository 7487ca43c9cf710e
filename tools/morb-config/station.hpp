#pragma once
// A station directory as morb-config sees it: the decoded records of every file
// the program reads, and the bytes each file had, so that a rewrite changes only
// the fields that were set (a longer file keeps what lies beyond its record).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/system_config.hpp"
#include "goes/goes_config.hpp"
#include "gps/gps_config.hpp"
#include "reports/message_config.hpp"

namespace morb::config {

// The files morb-config writes, in the order they are shown.
enum class FileId { System, Goes, Gps, Bufrs, XbtMet, Install };
constexpr std::array<FileId, 6> kFiles = {FileId::System, FileId::Goes,   FileId::Gps,
                                          FileId::Bufrs,  FileId::XbtMet, FileId::Install};

const char* file_name(FileId file);
// Lookup by file name, without regard to case; nullopt for another name.
std::optional<FileId> file_by_name(const std::string& name);

struct Station {
  int16_t leading_word = 0;
  SystemConfig system;
  GoesConfig goes;
  GpsConfig gps;
  ReportValues bufrs;  // the values and texts bufrs.cfg gives the reports
  XbtMetConfig xbtmet;
  std::string install = "C\r\n";  // install.cfg as a whole; its first character is the drive

  // The bytes each file had when read (empty for a file made from defaults).
  std::array<std::string, kFiles.size()> raw;
};

// The size a binary file must have at least; 0 for the others.
size_t record_size(FileId file);

// Decodes one file's bytes into the station. "" on success, else why not (a file
// too short, an xbtmet.cfg whose lines do not read).
std::string decode_file(FileId file, const std::string& bytes, Station& station);
// The bytes of one file from the station: the record, then whatever followed it in
// the file as read. xbtmet.cfg keeps each line whose fields did not change as it was.
std::string encode_file(FileId file, const Station& station);

// Reads one file of dir; nullopt when it can not be read (errno in error_number).
std::optional<std::string> read_bytes(const std::string& path, int& error_number);

// The four xbtmet.cfg lines of a record, in their fixed columns.
std::array<std::string, 4> xbtmet_lines(const XbtMetConfig& config);

}  // namespace morb::config
