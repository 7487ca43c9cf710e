#include "station_dir.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "devices/atomic_file.hpp"
#include "devices/dos_paths.hpp"

namespace morb::config {

namespace {

std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace

std::string station_path(const std::string& dir, const std::string& name) {
  return DosPaths(dir, {}).resolve(name);
}

StationDir load_station(const std::string& dir) {
  StationDir sd;
  sd.dir = dir;
  sd.station = default_station();
  for (FileId file : kFiles) {
    FileState& st = sd.state(file);
    st.path = station_path(dir, file_name(file));
    int error_number = 0;
    std::optional<std::string> bytes = read_bytes(st.path, error_number);
    if (!bytes) {
      st.problem = error_number == ENOENT ? "missing" : fmt::format("can not be read: {}", std::strerror(error_number));
      continue;
    }
    st.present = true;
    // A file that does not decode keeps what it had as its raw bytes, for nothing.
    Station probe = sd.station;
    st.problem = decode_file(file, *bytes, probe);
    if (st.problem.empty()) sd.station = probe;
  }
  return sd;
}

std::string save_file(const StationDir& sd, FileId file) {
  const std::string& path = sd.state(file).path;
  if (int e = write_file_atomically(path, encode_file(file, sd.station)); e != 0)
    return fmt::format("{} can not be written: {}", path, std::strerror(e));
  return "";
}

Station default_station() {
  Station s;
  SystemConfig& sys = s.system;
  sys.word(6) = 3000;   // message_delay_ms
  sys.word(7) = 0x300;  // board_base
  sys.word(8) = 0;      // printer_present
  sys.word(9) = 1;      // goes_enabled
  sys.word(10) = 1;     // gps_enabled
  sys.word(19) = 0;     // blank_after_s: never
  sys.word(23) = 11;    // sent_mark_code
  sys.word(24) = 2;     // display_type: colour adapter
  sys.word(35) = 1;     // colour_enabled

  GoesConfig& g = s.goes;
  g.port = 0;
  g.line_rate = 1200;
  g.parity = 4;
  g.stop_bits = 1;
  g.data_bits = 8;
  g.transmitter_state = kTransmitterEnabled;
  g.model = kModelSutron;
  g.name = padded("GOES transmitter", kGoesNameLength);
  g.bathy().id = "CE1234A6";
  g.bathy().channel = 95;
  g.bathy().interval = 30000;  // every three hours
  g.bathy().time = 1500;       // from 00:15:00
  g.bathy().enabled = 1;
  g.met().id = "CE1234B2";
  g.met().channel = 95;
  g.met().interval = 30000;
  g.met().time = 4500;  // from 00:45:00
  g.met().enabled = 1;
  g.bathy_physical_buffer_size = kBathyUsableSize;
  g.met_physical_buffer_size = kMetUsableSize;
  g.bathy_buffer_space = kBathyUsableSize;
  g.met_buffer_space = kMetUsableSize;

  // An NMEA receiver (kind 2) on port 1 at 4800 bit/s reading RMC and ZDA.
  GpsConfig& gps = s.gps;
  gps.gps_kind = 2;
  gps.gps_port = 1;
  gps.gps_rate = 4800;
  gps.gps_parity = 4;
  gps.gps_stop_bits = 1;
  gps.gps_data_bits = 8;
  gps.gps_name = padded("NMEA GPS RMC   ZDA", kGpsNameLength);

  // The data directory is on drive C (the station itself); the ASCII directory blank.
  XbtMetConfig& x = s.xbtmet;
  x.data_dir = padded("C:\\DATA\\", kDirectoryTextLength);
  x.third_dir = padded("C:\\DATA\\SDATA\\", kDirectoryTextLength);
  x.text_e = padded("SHIP STATION", 14);
  x.value_a = 1;
  x.value_b = 1;
  return s;
}

}  // namespace morb::config
