#include "devices/settings.hpp"

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <toml++/toml.h>

namespace morb {

namespace {

// An error is one line: the parser quotes the offending character as it is, and
// a quoted key may hold any byte; control bytes are written as escapes.
std::string one_line(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '\n')
      out += "\\n";
    else if (ch == '\r')
      out += "\\r";
    else if (ch == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F)
      out += fmt::format("\\x{:02X}", c);
    else
      out += ch;
  }
  return out;
}

struct Loader {
  const std::string& path;
  std::string& error;

  bool fail(const toml::node& node, std::string_view key, std::string_view what) {
    error = one_line(fmt::format("{}:{}: {}: {}", path, node.source().begin.line, key, what));
    return false;
  }

  bool text(const toml::node& node, std::string_view key, std::string& out) {
    if (auto s = node.value<std::string>()) {
      out = *s;
      return true;
    }
    return fail(node, key, "expected a text in quotes");
  }

  bool ports(const toml::table& table, Settings& s) {
    s.ports.clear();
    for (auto&& [key, node] : table) {
      std::string k(key.str());
      char* end = nullptr;
      unsigned long address = std::strtoul(k.c_str(), &end, 0);
      if (k.empty() || *end != '\0' || address > 0xFFFF)
        return fail(node, fmt::format("ports.{}", k), "expected an I/O address such as \"0x3F8\"");
      if (!text(node, fmt::format("ports.{}", k), s.ports[uint16_t(address)])) return false;
    }
    return true;
  }

  bool drives(const toml::table& table, Settings& s) {
    for (auto&& [key, node] : table) {
      std::string k(key.str());
      if (k.size() != 1 || !std::isalpha(static_cast<unsigned char>(k[0])))
        return fail(node, fmt::format("drives.{}", k), "expected a drive letter");
      if (!text(node, fmt::format("drives.{}", k), s.drives[char(std::toupper(k[0]))]))
        return false;
    }
    return true;
  }

  bool printer(const toml::table& table, Settings& s) {
    int given = 0;
    for (auto&& [key, node] : table) {
      std::string k(key.str());
      std::string name = "printer." + k;
      if (k == "device")
        s.printer.kind = PrinterSettings::Kind::Device;
      else if (k == "queue")
        s.printer.kind = PrinterSettings::Kind::Queue;
      else if (k == "file")
        s.printer.kind = PrinterSettings::Kind::File;
      else
        return fail(node, name, "unknown key (expected device, queue or file)");
      if (++given > 1) return fail(node, name, "give only one of device, queue or file");
      if (!text(node, name, s.printer.target)) return false;
    }
    return true;
  }

  template <typename F>
  bool keys(const toml::table& table, std::string_view section, F&& each) {
    for (auto&& [key, node] : table)
      if (!each(std::string(key.str()), node, fmt::format("{}.{}", section, key.str())))
        return false;
    return true;
  }

  bool load(const toml::table& root, Settings& s) {
    for (auto&& [key, node] : root) {
      std::string section(key.str());
      const toml::table* table = node.as_table();
      if (!table) return fail(node, section, "expected a [section]");
      bool ok = true;
      if (section == "ports")
        ok = ports(*table, s);
      else if (section == "drives")
        ok = drives(*table, s);
      else if (section == "printer")
        ok = printer(*table, s);
      else if (section == "clock")
        ok = keys(*table, section, [&](const std::string& k, const toml::node& n, const std::string& name) {
          std::string mode;
          if (k != "mode") return fail(n, name, "unknown key");
          if (!text(n, name, mode)) return false;
          if (mode == "system") s.clock_mode = Settings::ClockMode::System;
          else if (mode == "virtual") s.clock_mode = Settings::ClockMode::Virtual;
          else if (mode == "external") s.clock_mode = Settings::ClockMode::External;
          else return fail(n, name, "expected \"system\", \"virtual\" or \"external\"");
          return true;
        });
      else if (section == "shell")
        ok = keys(*table, section, [&](const std::string& k, const toml::node& n, const std::string& name) {
          return k == "path" ? text(n, name, s.shell) : fail(n, name, "unknown key");
        });
      else if (section == "banner")
        ok = keys(*table, section, [&](const std::string& k, const toml::node& n, const std::string& name) {
          if (k == "organisation") return text(n, name, s.organisation);
          if (k == "country") return text(n, name, s.country);
          return fail(n, name, "unknown key");
        });
      else if (section == "station")
        ok = keys(*table, section, [&](const std::string& k, const toml::node& n, const std::string& name) {
          if (k != "lock_wait") return fail(n, name, "unknown key");
          const std::optional<int64_t> seconds = n.value<int64_t>();
          if (!seconds || *seconds < 0 || *seconds > 3600)
            return fail(n, name, "expected a number of seconds from 0 to 3600");
          s.station_lock_wait_s = int(*seconds);
          return true;
        });
      else if (section == "gps")
        ok = keys(*table, section, [&](const std::string& k, const toml::node& n, const std::string& name) {
          if (k == "host") return text(n, name, s.gps.host) && (!s.gps.host.empty() || fail(n, name, "expected a host name"));
          if (k == "port") {
            const std::optional<int64_t> port = n.value<int64_t>();
            if (!port || *port < 1 || *port > 65535) return fail(n, name, "expected a port number from 1 to 65535");
            s.gps.port = std::to_string(*port);
            return true;
          }
          if (k == "offset_ms") {
            const std::optional<int64_t> ms = n.value<int64_t>();
            if (!ms || *ms < -1000 || *ms > 2000) return fail(n, name, "expected milliseconds from -1000 to 2000");
            s.gps.offset_ms = int32_t(*ms);
            return true;
          }
          if (k == "earliest_date") {
            const std::optional<toml::date> d = n.value<toml::date>();
            if (!d) return fail(n, name, "expected a date (YYYY-MM-DD)");
            const std::chrono::sys_days day{std::chrono::year_month_day{
                std::chrono::year(d->year), std::chrono::month(d->month), std::chrono::day(d->day)}};
            s.gps.earliest_utc_s = int64_t(day.time_since_epoch().count()) * 86400;
            return true;
          }
          if (k != "source") return fail(n, name, "unknown key");
          std::string source;
          if (!text(n, name, source)) return false;
          if (source == "port") s.gps.kind = GpsSourceSettings::Kind::Port;
          else if (source == "gpsd") s.gps.kind = GpsSourceSettings::Kind::Gpsd;
          else return fail(n, name, "expected \"port\" or \"gpsd\"");
          return true;
        });
      else if (section == "synergetics")
        ok = keys(*table, section, [&](const std::string& k, const toml::node& n, const std::string& name) {
          return k == "access_word" ? text(n, name, s.access_word) : fail(n, name, "unknown key");
        });
      else
        return fail(node, section, "unknown section");
      if (!ok) return false;
    }
    return true;
  }
};

}  // namespace

Settings::Settings() = default;

std::optional<Settings> load_settings(const std::string& path, std::string& error) {
  toml::table root;
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    error = one_line(fmt::format("{}:{}: {}", path, e.source().begin.line, e.description()));
    return std::nullopt;
  }
  Settings s;
  s.source = path;
  if (!Loader{path, error}.load(root, s)) return std::nullopt;
  return s;
}

}  // namespace morb
