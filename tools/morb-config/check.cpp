// morb-config check: reads every file the program reads, as it reads them, and
// says what would stop it or go wrong, with the file and the field.
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "commands.hpp"
#include "devices/clock.hpp"
#include "devices/com_driver.hpp"
#include "devices/dos_paths.hpp"
#include "devices/settings.hpp"
#include "devices/tty_device.hpp"
#include "field.hpp"
#include "station_dir.hpp"

namespace morb::config {

namespace {

class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}
  void error(const std::string& where, const std::string& what) {
    out_ << fmt::format("{}: {}\n", where, what);
    ++errors_;
  }
  void warning(const std::string& where, const std::string& what) {
    out_ << fmt::format("{}: warning: {}\n", where, what);
    ++warnings_;
  }
  void error_line(const std::string& text) {
    out_ << text << "\n";
    ++errors_;
  }
  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

 private:
  std::ostream& out_;
  int errors_ = 0, warnings_ = 0;
};

// Ignores what a probed device sends.
class NoSink : public ReceiveSink {
 public:
  void receive(uint8_t, uint8_t, int64_t) override {}
  void modem_change() override {}
  void lost(const std::string&) override {}
};

// Which files the program can not do without, and what a missing one means.
void check_presence(const StationDir& sd, Report& r) {
  for (FileId f : kFiles) {
    const FileState& st = sd.state(f);
    if (st.problem.empty()) continue;
    if (!st.present && f == FileId::Bufrs)
      r.warning(st.path, "missing: morb creates it empty, so the reports get no values from it (selector 0 refuses to send)");
    else if (!st.present && f == FileId::Install)
      r.warning(st.path, "missing: the installation drive stays C");
    else
      r.error(st.path, st.problem);
  }
}

void check_fields(const StationDir& sd, Report& r) {
  for (const Field& f : all_fields()) {
    if (!sd.state(f.file).problem.empty()) continue;
    const std::string why = f.problem(sd.station);
    if (why.empty()) continue;
    const std::string where = fmt::format("{}: {}", sd.state(f.file).path, f.key);
    f.advisory ? r.warning(where, why) : r.error(where, why);
  }
}

// The serial device the program opens for a port with its board channel.
void check_port(const Settings& settings, const Station& s, const std::string& who, int16_t port,
                int16_t channel, Report& r) {
  SystemClock clock;
  ComDriver com(clock, settings);
  com.com_set_board_base(s.system.board_base());
  if (port == 1 && channel >= 1) com.com_select_board_channel(channel);
  const uint16_t base = uint16_t(com.com_base(port));
  const std::string where = fmt::format("{} [ports] \"0x{:X}\" ({})", settings.source.empty() ? "morb.toml" : settings.source, base, who);
  auto it = settings.ports.find(base);
  if (it == settings.ports.end() || it->second.empty()) {
    r.error(where, "no serial device is set for this I/O address");
    return;
  }
  TtyDevice device(it->second, clock);
  NoSink sink;
  std::string error;
  if (!device.open(sink, error)) {
    r.error(where, error);
    return;
  }
  device.close(true);
}

// The GPS receiver card is a character device that delivers the card's bytes.
void check_card(const Settings& settings, const Station& s, Report& r) {
  const uint16_t base = uint16_t(s.gps.gps_card_base);
  const std::string where = fmt::format("morb.toml [ports] \"0x{:X}\" (GPS receiver card)", base);
  auto it = settings.ports.find(base);
  struct stat st{};
  if (it == settings.ports.end() || it->second.empty())
    r.error(where, "no device is set for the card's I/O address");
  else if (::stat(it->second.c_str(), &st) != 0)
    r.error(where, fmt::format("{} does not exist", it->second));
  else if (!S_ISCHR(st.st_mode))
    r.error(where, fmt::format("{} is not a character device", it->second));
}

bool reads_serial_line(int kind) { return kind >= 2 && kind <= 8 && kind != 5; }

void check_devices(const StationDir& sd, const Settings& settings, Report& r) {
  const Station& s = sd.station;
  if (sd.state(FileId::Goes).problem.empty() && s.goes.transmitter_state != kNoTransmitter)
    check_port(settings, s, "GOES transmitter, CFGOES.CFG goes.port", s.goes.port, s.goes.board_channel, r);
  if (sd.state(FileId::Gps).problem.empty() && sd.state(FileId::System).problem.empty() &&
      s.system.gps_enabled()) {
    if (reads_serial_line(s.gps.gps_kind))
      check_port(settings, s, "GPS receiver, CFGPS.CFG gps.port", s.gps.gps_port, s.gps.gps_board_channel, r);
    else if (s.gps.gps_kind == 1)
      check_card(settings, s, r);
  }
  struct stat st{};
  if (settings.printer.kind == PrinterSettings::Kind::Device && ::stat(settings.printer.target.c_str(), &st) != 0)
    r.warning("morb.toml [printer] device", fmt::format("{} does not exist: listings to the printer fail", settings.printer.target));
  for (const auto& [letter, path] : settings.drives)
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      r.warning(fmt::format("morb.toml [drives] {}", letter), fmt::format("{} is not a directory", path));
  // TESAC.DAT is looked for in SDATA\ of the station whatever xbtmet.cfg says.
  if (const std::string sdata = DosPaths(sd.dir, settings.drives).resolve("SDATA");
      ::stat(sdata.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    r.warning(sdata, "the directory of TESAC.DAT does not exist: TESAC reports (morb 3) find no message");
  if (sd.state(FileId::XbtMet).problem.empty()) {
    const std::string data = DosPaths(sd.dir, settings.drives).resolve(s.xbtmet.data_dir.substr(0, s.xbtmet.data_dir.find_last_not_of(' ') + 1));
    if (data.empty() || ::stat(data.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      r.warning(fmt::format("{}: xbtmet.data_dir", sd.state(FileId::XbtMet).path),
                fmt::format("the data directory ({}) does not exist: report runs find no observations",
                            data.empty() ? "its drive is not in [drives]" : data));
  }
}

}  // namespace

int check_command(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() > 1) {
    err << "Usage: morb-config check [DIR]\n";
    return 2;
  }
  const std::string dir = args.empty() ? "." : args[0];
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    out << fmt::format("{}: not a directory\n", dir);
    return 1;
  }
  Report r(out);
  const StationDir sd = load_station(dir);
  check_presence(sd, r);
  check_fields(sd, r);

  std::optional<Settings> settings = Settings{};
  const std::string settings_path = station_path(dir, "morb.toml");
  if (::access(settings_path.c_str(), F_OK) == 0) {
    std::string error;
    settings = load_settings(settings_path, error);
    if (!settings) r.error_line(error);  // names the file, the line and the key
  } else {
    r.warning(settings_path, "missing: the built-in defaults hold (morb-config init writes one)");
  }
  if (settings) check_devices(sd, *settings, r);

  if (r.errors() == 0)
    out << fmt::format("{}: the station can run ({} warning{})\n", dir, r.warnings(), r.warnings() == 1 ? "" : "s");
  else
    out << fmt::format("{}: the station can not run: {} problem{}\n", dir, r.errors(), r.errors() == 1 ? "" : "s");
  return r.errors() == 0 ? 0 : 1;
}

}  // namespace morb::config
