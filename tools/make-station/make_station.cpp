// Makes a sample station directory: the suite's configuration files with sensible
// values for a training or demonstration run, written by the program's own codecs.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "devices/atomic_file.hpp"
#include "devices/clock.hpp"
#include "devices/dos_paths.hpp"
#include "driver/morb.hpp"
#include "driver/goes_config.hpp"
#include "driver/startup.hpp"
#include "gps/gps_config.hpp"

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

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

}  // namespace

// The sample transmitter on port 0: both slots set up (first transmissions a few
// minutes after the hour, every three hours), buffer sizes as the transmitter has them.
void sample_goes(morb::GoesConfig& g, bool synergetics) {
  g.port = 0;
  g.line_rate = synergetics ? 1200 : 9600;
  g.parity = 4;  // none
  g.stop_bits = 1;
  g.data_bits = 8;
  g.transmitter_state = morb::kTransmitterEnabled;
  g.model = synergetics ? morb::kModelSynergetics : morb::kModelSutron;
  g.name = synergetics ? "SYNERGETICS         " : "SUTRON              ";
  g.bathy_id = "1234ABCD";
  g.bathy_channel = 95;
  g.bathy_preamble = 0;
  g.bathy_interval = 30000;
  g.bathy_time = 1500;
  g.bathy_enabled = 1;
  g.met_id = "5678EF01";
  g.met_channel = 97;
  g.met_preamble = 0;
  g.met_interval = 30000;
  g.met_time = 4500;
  g.met_enabled = 1;
  g.bathy_buffer_space = morb::kBathyUsableSize;
  g.met_buffer_space = morb::kMetUsableSize;
  g.bathy_physical_buffer_size = morb::kBathyUsableSize;
  g.met_physical_buffer_size = morb::kMetUsableSize;
}

int main(int argc, char** argv) {
  const std::string model = argc == 3 ? argv[2] : "sutron";
  if (argc < 2 || argc > 3 || (model != "sutron" && model != "synergetics")) {
    std::fprintf(stderr,
                 "Usage: make-station DIR [sutron|synergetics]\nWrites a sample station directory into DIR,\n"
                 "its transmitter of the model named (default sutron).\n");
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/data").c_str(), 0755);
  mkdir((dir + "/data/SDATA").c_str(), 0755);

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
  sample_goes(m.goes, model == "synergetics");
  morb::write_goes_config(m, status);
  // No GPS receiver (kind 0): the PC clock is kept from the transmitter.
  const auto gps = morb::encode_gps_config(morb::GpsConfig{});
  if (status != 0 || !write_text(dir + "/CFGPS.CFG", std::string(gps.begin(), gps.end()))) {
    std::fprintf(stderr, "make-station: CFGOES.CFG or CFGPS.CFG can not be written in %s\n", dir.c_str());
    return 1;
  }
  write_text(dir + "/install.cfg", "C\r\n");
  std::printf("%s\n", dir.c_str());
  return 0;
}
