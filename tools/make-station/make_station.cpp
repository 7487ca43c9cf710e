// Makes a sample station directory: the suite's configuration files with sensible
// values for a training or demonstration run, written by the program's own codecs.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "devices/atomic_file.hpp"
#include "devices/clock.hpp"
#include "devices/dos_paths.hpp"
#include "goes/goes_config.hpp"
#include "program/morb.hpp"
#include "gps/gps_config.hpp"
#include "program/startup.hpp"

namespace {

// A Morb with no live devices, only to reach the file codecs.
class NullClock : public morb::SystemClock {};
class NoKeys : public morb::Keyboard {
 public:
  bool waiting() override { return false; }
  morb::Key read() override { return {27, false}; }
  bool wait_us(int64_t) override { return false; }
};
class Quiet : public morb::Speaker {
 public:
  void tone_on(int) override {}
  void tone_off() override {}
};
class NoShell : public morb::Shell {
 public:
  int run(const std::string&) override { return 10; }
};

std::string pad(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int16_t model = morb::kModelSutron;
  bool with_gps = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--no-gps") {
      with_gps = false;
    } else if (a == "--model" && i + 1 < argc) {
      std::string name = argv[++i];
      model = name == "synergetics" ? morb::kModelSynergetics : morb::kModelSutron;
    } else if (dir.empty() && !a.empty() && a[0] != '-') {
      dir = a;
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr,
                 "Usage: make-station [--model sutron|synergetics] [--no-gps] DIR\n"
                 "Writes a sample station directory into DIR.\n");
    return 2;
  }
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/data").c_str(), 0755);
  mkdir((dir + "/SDATA").c_str(), 0755);

  NullClock clock;
  morb::ScreenBuffer screen;
  NoKeys keys;
  Quiet speaker;
  auto printer = morb::make_printer({});
  NoShell shell;
  morb::DosPaths paths(dir, {});
  morb::Platform platform{clock, screen, keys, speaker, *printer, shell, paths};
  morb::Morb m(platform);

  m.system.word(6) = 3000;  // message_delay_ms
  m.system.word(7) = 0x300;  // board_base
  m.system.word(8) = 0;      // printer_present
  m.system.word(9) = 1;      // goes_enabled
  m.system.word(10) = with_gps ? 1 : 0;  // gps_enabled
  m.system.word(19) = 0;     // blank_after_s
  m.system.word(23) = 11;    // sent_mark_code
  m.system.word(24) = 2;     // display_type: colour adapter
  m.system.word(35) = 1;     // colour_enabled
  int16_t status = 0;
  morb::write_system_config(m, status);
  if (status != 0) {
    std::fprintf(stderr, "make-station: CFSYS.CFG can not be written in %s\n", dir.c_str());
    return 1;
  }
  write_text(dir + "/install.cfg", "C\r\n");
  write_text(dir + "/bufrs.cfg", "");
  // Data directory on drive C (the station itself), the ASCII directory blank.
  write_text(dir + "/xbtmet.cfg", pad("C:\\DATA\\", 50) + "\r\n" + pad("", 50) + "\r\n" +
                                      pad("C:\\DATA\\SDATA\\", 50) + "\r\n" +
                                      "SAMPLE STATION   1   1     0  0      \r\n");

  morb::GoesConfig& g = m.goes;
  g.port = 0;
  g.line_rate = 1200;
  g.parity = 4;
  g.stop_bits = 1;
  g.data_bits = 8;
  g.transmitter_state = morb::kTransmitterEnabled;
  g.model = model;
  g.name = pad(model == morb::kModelSutron ? "Sutron demo" : "Synergetics demo", morb::kGoesNameLength);
  // Both slots every three hours, BATHY from 00:15:00, MET from 00:45:00.
  g.slots = {morb::MessageSlot{"CE1234A6", 95, 0, 30000, 1500, 1}, morb::MessageSlot{"CE1234B2", 95, 0, 30000, 4500, 1}};
  g.bathy_physical_buffer_size = morb::kBathyUsableSize;
  g.met_physical_buffer_size = morb::kMetUsableSize;
  g.bathy_buffer_space = morb::kBathyUsableSize;
  g.met_buffer_space = morb::kMetUsableSize;
  const auto goes = morb::encode_goes_config(g);
  // An NMEA receiver (kind 2) on port 1 at 4800 bit/s reading RMC and ZDA.
  morb::GpsConfig gps;
  gps.gps_kind = with_gps ? 2 : 0;
  gps.gps_port = 1;
  gps.gps_rate = 4800;
  gps.gps_parity = 4;
  gps.gps_stop_bits = 1;
  gps.gps_data_bits = 8;
  gps.gps_name = pad("Demo GPS RMC   ZDA", morb::kGpsNameLength);
  const auto gps_bytes = morb::encode_gps_config(gps);
  if (morb::write_file_atomically(dir + "/CFGOES.CFG", {reinterpret_cast<const char*>(goes.data()), goes.size()}) ||
      morb::write_file_atomically(dir + "/CFGPS.CFG",
                                  {reinterpret_cast<const char*>(gps_bytes.data()), gps_bytes.size()})) {
    std::fprintf(stderr, "make-station: the configuration can not be written in %s\n", dir.c_str());
    return 1;
  }
  std::printf("%s\n", dir.c_str());
  return 0;
}
