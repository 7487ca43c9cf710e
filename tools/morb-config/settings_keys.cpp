#include "settings_keys.hpp"

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace morb::config {

namespace {

constexpr std::string_view kFilePrefix = "morb.toml:";

// An I/O address as a ports key names it (as the reader takes it: 0x hexadecimal,
// 0 octal or decimal); nullopt for another name.
std::optional<unsigned long> port_address(std::string_view name) {
  const std::string k(name);
  char* end = nullptr;
  const unsigned long address = std::strtoul(k.c_str(), &end, 0);
  if (k.empty() || *end != '\0' || address > 0xFFFF) return std::nullopt;
  return address;
}

std::string upper(std::string_view t) {
  std::string out(t);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> shown_text(const std::string& value) { return toml_text(value, true); }

SettingsKey fixed(std::string section, std::string name, std::string about,
                  std::function<std::optional<std::string>(const Settings&)> show, bool text = true) {
  std::string spelling = (section == "gps" ? std::string(kFilePrefix) : "") + section + "." + name;
  return {std::move(section), std::move(name), std::move(spelling), text, std::move(about), std::move(show), {}};
}

SettingsKey port_key(std::string_view name) {
  const std::optional<unsigned long> address = port_address(name);
  std::string written = address ? fmt::format("0x{:X}", *address) : std::string(name);
  SettingsKey k = fixed("ports", written, "device node of the serial port (or GPS card) at this I/O address",
                        [address](const Settings& s) -> std::optional<std::string> {
                          auto it = address ? s.ports.find(uint16_t(*address)) : s.ports.end();
                          if (it == s.ports.end()) return std::nullopt;
                          return shown_text(it->second);
                        });
  return k;
}

SettingsKey drive_key(std::string_view name) {
  const std::string letter = name.size() == 1 ? upper(name) : std::string(name);
  return fixed("drives", letter, fmt::format("directory of DOS drive {}:", letter),
               [letter](const Settings& s) -> std::optional<std::string> {
                 auto it = letter.size() == 1 ? s.drives.find(letter[0]) : s.drives.end();
                 if (it == s.drives.end()) return std::nullopt;
                 return shown_text(it->second);
               });
}

SettingsKey printer_key(std::string name, PrinterSettings::Kind kind, std::string about) {
  SettingsKey k = fixed("printer", name, std::move(about), [kind](const Settings& s) -> std::optional<std::string> {
    if (s.printer.kind != kind) return std::nullopt;
    return shown_text(s.printer.target);
  });
  for (const char* other : {"device", "queue", "file"})
    if (name != other) k.alternatives.push_back(other);
  return k;
}

std::string date_text(int64_t utc_s) {
  const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::days{utc_s / 86400}}};
  return fmt::format("{:04}-{:02}-{:02}", int(day.year()), unsigned(day.month()), unsigned(day.day()));
}

// The keys whose names are fixed, in the order of the sample file.
const std::vector<SettingsKey>& fixed_keys() {
  using S = const Settings&;
  static const std::vector<SettingsKey> keys = {
      printer_key("device", PrinterSettings::Kind::Device, "line printer device node"),
      printer_key("queue", PrinterSettings::Kind::Queue, "CUPS queue: each listing one raw job"),
      printer_key("file", PrinterSettings::Kind::File, "file the printer's bytes are appended to"),
      fixed("clock", "mode", "\"system\" (set the PC clock), \"virtual\" (morb-clock.state), \"external\" (never set)",
            [](S s) {
              return shown_text(s.clock_mode == Settings::ClockMode::Virtual    ? "virtual"
                                : s.clock_mode == Settings::ClockMode::External ? "external"
                                                                                : "system");
            }),
      fixed("gps", "source", "\"port\" (the CFGPS.CFG receiver) or \"gpsd\"",
            [](S s) { return shown_text(s.gps.kind == GpsSourceSettings::Kind::Gpsd ? "gpsd" : "port"); }),
      fixed("gps", "host", "host of gpsd (source \"gpsd\")", [](S s) { return shown_text(s.gps.host); }),
      fixed("gps", "port", "TCP port of gpsd, 1 to 65535 (source \"gpsd\")",
            [](S s) { return std::optional<std::string>(s.gps.port); }, false),
      fixed("gps", "offset_ms", "receiver output delay added to its time, -1000 to 2000 ms",
            [](S s) { return std::optional<std::string>(std::to_string(s.gps.offset_ms)); }, false),
      fixed("gps", "earliest_date", "no clock setting before this date (YYYY-MM-DD); not set: the build's date",
            [](S s) -> std::optional<std::string> {
              if (!s.gps.earliest_utc_s) return std::nullopt;
              return date_text(*s.gps.earliest_utc_s);
            },
            false),
      fixed("shell", "path", "command interpreter of the DOS escape; \"\": $SHELL, then /bin/sh",
            [](S s) { return shown_text(s.shell); }),
      fixed("banner", "organisation", "organisation line of the banner", [](S s) { return shown_text(s.organisation); }),
      fixed("banner", "country", "country line of the banner", [](S s) { return shown_text(s.country); }),
      fixed("station", "lock_wait", "seconds a run waits for another run of the station, 0 to 3600",
            [](S s) { return std::optional<std::string>(std::to_string(s.station_lock_wait_s)); }, false),
      fixed("synergetics", "access_word", "set-up access word of the Synergetics transmitter",
            [](S s) { return shown_text(s.access_word); }),
  };
  return keys;
}

// Appends the \u escape of one code point.
void escape(std::string& out, uint32_t code) {
  out += code > 0xFFFF ? fmt::format("\\U{:08X}", code) : fmt::format("\\u{:04X}", code);
}

}  // namespace

bool SettingsKey::names(std::string_view file_key) const {
  if (section == "ports") {
    const auto a = port_address(file_key), b = port_address(name);
    return a && b ? *a == *b : file_key == name;
  }
  if (section == "drives") return upper(file_key) == upper(name);
  return file_key == name;
}

std::optional<SettingsKey> settings_key(std::string_view typed) {
  const bool prefixed = typed.starts_with(kFilePrefix);
  if (prefixed) typed.remove_prefix(kFilePrefix.size());
  const size_t dot = typed.find('.');
  if (dot == std::string_view::npos || dot + 1 == typed.size()) return std::nullopt;
  const std::string_view section = typed.substr(0, dot), name = typed.substr(dot + 1);
  if (section == "gps" && !prefixed) return std::nullopt;  // CFGPS.CFG's
  if (section == "ports") return port_key(name);
  if (section == "drives") return drive_key(name);
  for (const SettingsKey& k : fixed_keys())
    if (k.section == section && k.name == name) return k;
  return std::nullopt;
}

std::vector<SettingsKey> settings_keys(const Settings& settings) {
  std::vector<SettingsKey> keys;
  for (const auto& [address, device] : settings.ports) keys.push_back(port_key(fmt::format("0x{:X}", address)));
  for (const auto& [letter, dir] : settings.drives) keys.push_back(drive_key(std::string(1, letter)));
  keys.insert(keys.end(), fixed_keys().begin(), fixed_keys().end());
  return keys;
}

std::string toml_text(std::string_view text, bool ascii_only) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      escape(out, c);
    } else if (c < 0x80 || !ascii_only) {
      out += char(c);
    } else {
      // A UTF-8 sequence (the reader takes no other): its code point.
      const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      uint32_t code = c & (0x3F >> extra);
      for (int n = 0; n < extra && i + 1 < text.size(); ++n) code = (code << 6) | (uint8_t(text[++i]) & 0x3F);
      escape(out, code);
    }
  }
  return out + "\"";
}

}  // namespace morb::config
