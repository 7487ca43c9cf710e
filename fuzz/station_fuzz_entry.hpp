#pragma once
// Fuzz entries of the station's own files: CFSYS.CFG, CFGOES.CFG, CFGPS.CFG,
// xbtmet.cfg, install.cfg, TESAC.DAT, morb.toml, morb-clock.state and the
// transmission log as morb-config log reads it. Each writes the bytes as that
// file in a station directory of this process and runs the program's reader on
// it, so the file handling is fuzzed with the decoding. Shared by the libFuzzer
// targets and the normal test that replays the seeds.
// Beyond "no fault, no hang": the status is one the reader may give, and what
// was read is what the file holds (a configuration written back gives the very
// bytes read).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.hpp"
#include "devices/clock.hpp"
#include "devices/settings.hpp"
#include "gps/gps_config.hpp"
#include "goes/goes_config.hpp"
#include "program/morb.hpp"
#include "program/report_steps.hpp"
#include "program/startup.hpp"
#include "reports/message_config.hpp"
#include "reports/tesac_report.hpp"
#include "settings_fuzz_entry.hpp"
#include "sutron_fuzz_entry.hpp"

namespace morb::fuzz {

inline std::string_view bytes_of(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A station directory for this process, removed when it ends.
class FuzzStation {
 public:
  static const std::string& dir() {
    static FuzzStation station;
    return station.dir_;
  }
  static void put(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(dir() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) std::abort();
  }
  static void put(const std::string& name, std::string_view text) {
    put(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  static std::string get(const std::string& name) {
    std::ifstream in(dir() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  FuzzStation() {
    // In memory where there is a tmpfs: the readers' rewrites sync every time.
    char name[] = "/dev/shm/morb-fuzz-station-XXXXXX";
    char fallback[] = "/tmp/morb-fuzz-station-XXXXXX";
    if (!mkdtemp(name) && !mkdtemp(fallback)) std::abort();
    dir_ = access(name, F_OK) == 0 ? name : fallback;
  }
  ~FuzzStation() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
};

// A fresh Morb on the fuzz station, in virtual time.
struct StationMorb {
  ScriptedLine line;
  LineClock clock{line};
  ScreenBuffer screen;
  AnswersNo keys;
  Quiet quiet;
  DosPaths paths{FuzzStation::dir(), {}};
  Platform platform{clock, screen, keys, quiet, quiet, quiet, paths};
  Morb m{platform};
};


// A fixed-size configuration record: a short file reads as the end of the file
// and leaves the record alone, a whole one is every stored field, so writing
// it gives back the record's bytes.
template <size_t N, class Encode>
bool record_read_back(std::string_view file, int16_t status, const std::array<uint8_t, N>& before,
                      Encode encode) {
  const std::array<uint8_t, N> now = encode();
  if (file.size() < N) return status == kEndOfFile && now == before;
  return status == 0 && bytes_of(now.data(), N) == file.substr(0, N);
}

inline bool cfgoes_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("CFGOES.CFG", data, size);
  StationMorb s;
  const auto before = encode_goes_config(s.m.goes);
  int16_t status = 7;
  status = value_of(read_goes_config(s.m.files, s.m.goes));
  if (!record_read_back(bytes_of(data, size), status, before, [&] { return encode_goes_config(s.m.goes); }))
    return false;
  if (status != 0) return true;
  status = value_of(write_goes_config(s.m.files, s.m.goes));
  return status == 0 && FuzzStation::get("CFGOES.CFG") == bytes_of(data, kGoesConfigFileSize);
}

inline bool cfgps_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("CFGPS.CFG", data, size);
  StationMorb s;
  const auto before = encode_gps_config(s.m.gps);
  int16_t status = 7;
  Status read = status_of(status);
  read_gps_config(s.m.files, s.m.gps, read);
  status = value_of(read);
  if (s.m.gps.gps_port_open) return false;  // not stored: never read
  return record_read_back(bytes_of(data, size), status, before, [&] { return encode_gps_config(s.m.gps); });
}

// CFSYS.CFG: the whole words read are kept as read (a short file leaves the
// rest as it was), and the file written back begins with them.
inline bool cfsys_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("CFSYS.CFG", data, size);
  StationMorb s;
  const std::string before = encode_system_config(s.m);
  int16_t status = 7;
  status = value_of(read_system_config(s.m));
  if (status != (size < kSystemConfigBytes ? kEndOfFile : 0)) return false;
  const size_t whole = std::min(size, kSystemConfigBytes) & ~size_t(1);
  const std::string now = encode_system_config(s.m);
  if (now.size() != kSystemConfigBytes || now.substr(0, whole) != bytes_of(data, whole) ||
      now.substr(whole) != before.substr(whole))
    return false;
  status = value_of(write_system_config(s.m));
  return status == 0 && FuzzStation::get("CFSYS.CFG") == now;
}

// xbtmet.cfg: read, or refused (the error dialog answered "N") with the
// directories left as they were; a read one holds the lines' first columns.
inline bool xbtmet_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("xbtmet.cfg", data, size);
  StationMorb s;
  const XbtMetConfig before = s.m.xbtmet;
  int16_t status = 7;
  status = value_of(read_xbtmet_config(s.m));
  const XbtMetConfig& x = s.m.xbtmet;
  for (const std::string* text : {&x.data_dir, &x.ascii_dir, &x.third_dir})
    if (text->size() != kDirectoryTextLength) return false;
  if (x.text_e.size() != 14 || x.text_f.size() != 6) return false;
  if (status != 0) return x.data_dir == before.data_dir && x.ascii_dir == before.ascii_dir;
  const std::string_view file = bytes_of(data, size);
  std::string_view first = file.substr(0, file.find_first_of("\n\x1a"));
  if (first.ends_with('\r')) first.remove_suffix(1);
  return x.data_dir.substr(0, std::min(first.size(), kDirectoryTextLength)) ==
         first.substr(0, kDirectoryTextLength);
}

// install.cfg: the drive letter at each of the first three positions, and the
// installation drive it gives, which stays a drive letter.
inline bool install_cfg_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("install.cfg", data, size);
  FuzzStation::put("xbtmet.cfg", "\\SDATA\\\r\n\r\n\r\n              1   2   3     4  \r\n");
  StationMorb s;
  for (int index = -1; index <= 3; ++index) {
    const char got = install_drive_letter(s.m.pf.paths, index);
    if (index < 0 || index > 2 || size_t(index) >= size) {
      if (got != 0) return false;
      continue;
    }
    const char c = char(data[index]);
    if (got != (c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c)) return false;
  }
  int16_t status = 7;
  status = value_of(read_xbtmet_config(s.m));
  return status == 0 && s.m.install_drive >= 'A' && s.m.install_drive <= 'Z';
}

// TESAC.DAT through the reader the driver uses: it shows the file, waits for
// the operator and decodes; a message is refused or recognised as one kind.
inline bool tesac_dat_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("TESAC.DAT", data, size);
  StationMorb s;
  int16_t status = 7;
  status = value_of(read_coded_message(s.m, "TESAC.DAT"));
  const int32_t type = s.m.report.message_type();
  if (s.m.report.call_sign().size() != kReportTextLength) return false;
  if (status == -1) return true;
  return status == 0 && (type == kMessageTypeMet || type == kMessageTypeBathy || type == kMessageTypeTesac ||
                         type == kMessageTypeCurrentProfile || type == kMessageTypeNnxx);
}

// morb.toml: settings, or one line naming the file.
inline bool morb_toml_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("morb.toml", data, size);
  const std::string path = FuzzStation::dir() + "/morb.toml";
  std::string error;
  const std::optional<Settings> s = load_settings(path, error);
  if (!s) return error.starts_with(path + ":") && error.find('\n') == std::string::npos;
  return error.empty() && s->source == path && settings_hold(*s);
}

// morb-clock.state: an offset that keeps the clock within 1980 to 2099 and is the
// very number the file holds, or a refusal naming the file with the offset left 0.
inline bool clock_state_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("morb-clock.state", data, size);
  const std::string path = FuzzStation::dir() + "/morb-clock.state";
  VirtualClock clock(path);
  const int64_t utc_us = clock.utc_us();
  if (!clock.load_error().empty())
    return clock.offset_us() == 0 && clock.load_error().find(path) != std::string::npos &&
           clock.load_error().find('\n') == std::string::npos;
  if (utc_us < kVirtualClockEarliestUs || utc_us >= kVirtualClockEndUs + 60 * int64_t(1000000)) return false;
  std::string text(bytes_of(data, size));
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;  // an empty file is refused
  text = text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
  if (text.find_first_not_of("-0123456789") != std::string::npos || text.find('-', 1) != std::string::npos)
    return false;
  errno = 0;
  return std::strtoll(text.c_str(), nullptr, 10) == clock.offset_us() && errno == 0;
}

// The transmission log through morb-config log, all of it and its last two
// entries: one output line for each line of the file (a last one without its
// line end too), printable ASCII only, a printable line as it is.
inline bool transmission_log_fuzz_one(const uint8_t* data, size_t size) {
  FuzzStation::put("morb-transmissions.log", data, size);
  std::vector<std::string> lines;
  for (std::string_view rest = bytes_of(data, size); !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  for (const size_t last : {size_t(0), size_t(2)}) {
    std::ostringstream out, err;
    std::vector<std::string> args{FuzzStation::dir()};
    if (last != 0) args.insert(args.end(), {"-n", std::to_string(last)});
    if (config::log_command(args, out, err) != 0 || !err.str().empty()) return false;
    const size_t from = last != 0 && lines.size() > last ? lines.size() - last : 0;
    const std::string text = out.str();
    std::string_view shown = text;
    if (lines.empty()) return shown.empty();
    for (size_t i = from; i < lines.size(); ++i) {
      const size_t end = shown.find('\n');
      if (end != lines[i].size()) return false;
      for (size_t k = 0; k < end; ++k) {
        const unsigned char c = shown[k];
        if (c < 0x20 || c >= 0x7F) return false;
        const unsigned char was = lines[i][k];
        if (was >= 0x20 && was < 0x7F ? c != was : c != (was == 0 ? ' ' : '?')) return false;
      }
      shown.remove_prefix(end + 1);
    }
    if (!shown.empty()) return false;
  }
  return true;
}

}  // namespace morb::fuzz
