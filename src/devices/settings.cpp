#include "devices/settings.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <toml++/toml.h>
#include <vector>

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

constexpr size_t kLargestFile = 1 << 20;  // far beyond any settings file

std::string_view trimmed(std::string_view t) {
  const size_t first = t.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return t.substr(first, t.find_last_not_of(" \t") - first + 1);
}

std::string unquoted(std::string_view k) {
  k = trimmed(k);
  if (k.size() >= 2 && (k.front() == '"' || k.front() == '\'') && k.back() == k.front()) k = k.substr(1, k.size() - 2);
  return std::string(k);
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The name inside a [section] header line.
std::string header_name(std::string_view t) {
  t.remove_prefix(1);
  return unquoted(t.substr(0, t.find(']')));
}

// "section.key" of the line a parse error points at (1-based): the last
// [section] above it and the key the line begins with.
std::string key_at(const std::vector<std::string_view>& lines, size_t line) {
  std::string section;
  for (size_t i = 0; i + 1 < line && i < lines.size(); ++i)
    if (const std::string_view t = trimmed(lines[i]); t.starts_with('[') && !t.starts_with("[[")) section = header_name(t);
  if (line == 0 || line > lines.size()) return section;
  const std::string_view t = trimmed(lines[line - 1]);
  if (t.starts_with('[')) return header_name(t);
  const size_t eq = t.find('=');
  const std::string key = unquoted(eq == std::string_view::npos ? t.substr(0, t.find_first_of(" \t")) : t.substr(0, eq));
  if (key.empty() || key.starts_with('#')) return section;
  return section.empty() ? key : section + "." + key;
}

// What a parse error means for the one who wrote the file. line is the text of
// the line it points at, column (1-based) where on it.
std::string parse_error_words(std::string_view d, std::string_view line, size_t column) {
  const auto has = [&](std::string_view part) { return d.find(part) != std::string_view::npos; };
  if (has("could not determine value type")) {
    std::string_view value = line.substr(std::min(line.size(), line.find('=') + 1));
    value = trimmed(value.substr(0, value.find(" #")));
    return fmt::format("a path or a name must be in quotes (\"{}\")", one_line(value));
  }
  if (has("parsing string") || has("parsing literal string") || has("multi-line")) {
    // The parser counts columns in characters, not bytes.
    const size_t characters = size_t(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    if (has("end-of-file") || column > characters) return "a quoted text is not closed on its line";
    if (has("escape sequence"))
      return "a backslash in double quotes must be doubled (\"C:\\\\DATA\\\\\"), or the text put in single quotes "
             "('C:\\DATA\\')";
    if (has("control characters")) return "a quoted text holds a control character (write it as \\uXXXX)";
  }
  if (has("table header")) return has("redefine") ? "the section is given twice" : "a section header is written [name]";
  if (has("cannot redefine")) return "the key is given twice";
  if (has("expected '='")) return "expected = between the key and its value";
  if (has("expected value")) return "the value is missing after =";
  if (has("leading zeroes")) return "a number must not begin with 0";
  if (has("parsing date") || has("parsing time"))
    return fmt::format("not a date YYYY-MM-DD ({})", d.substr(d.find(": ") + 2));
  if (has("integer") || has("floating-point") || has("parsing value")) return "not a number";
  if (has("expected a comment or whitespace")) return "only a # comment may follow the value";
  if (has("utf-8")) return "holds bytes that are not UTF-8 text";
  if (has("expected keys, tables")) return "a line must be KEY = VALUE, a [section] or a # comment";
  const size_t colon = d.find(": ");
  return fmt::format("does not read as TOML ({})", colon == std::string_view::npos ? d : d.substr(colon + 2));
}

}  // namespace

bool read_settings_text(const std::string& path, std::string& text, SettingsError& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = {path, 0, "", fmt::format("can not be read: {}", std::strerror(errno))};
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text.size() + size_t(n) > kLargestFile) {
      error = {path, 0, "",
               n < 0 ? fmt::format("can not be read: {}", std::strerror(errno)) : "is larger than 1 MiB: not a settings file"};
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, size_t(n));
  }
  ::close(fd);
  return true;
}

namespace {

struct Loader {
  const std::string& path;
  SettingsError& error;

  bool fail(const toml::node& node, std::string_view key, std::string_view what) {
    error = {path, int(node.source().begin.line), std::string(key), std::string(what)};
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
      // "0x3F8" and "0X3f8" name one port: a second would be read over the first.
      if (s.ports.count(uint16_t(address)) != 0) return fail(node, fmt::format("ports.{}", k), "the port is given twice");
      if (!text(node, fmt::format("ports.{}", k), s.ports[uint16_t(address)])) return false;
    }
    return true;
  }

  bool drives(const toml::table& table, Settings& s) {
    for (auto&& [key, node] : table) {
      std::string k(key.str());
      if (k.size() != 1 || !std::isalpha(static_cast<unsigned char>(k[0])))
        return fail(node, fmt::format("drives.{}", k), "expected a drive letter");
      if (s.drives.count(char(std::toupper(k[0]))) != 0)
        return fail(node, fmt::format("drives.{}", k), "the drive is given twice");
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
          // Whole numbers only: toml++ would convert a float, undefined beyond int64.
          const std::optional<int64_t> seconds = n.value_exact<int64_t>();
          if (!seconds || *seconds < 0 || *seconds > 3600)
            return fail(n, name, "expected a number of seconds from 0 to 3600");
          s.station_lock_wait_s = int(*seconds);
          return true;
        });
      else if (section == "gps")
        ok = keys(*table, section, [&](const std::string& k, const toml::node& n, const std::string& name) {
          if (k == "host") return text(n, name, s.gps.host) && (!s.gps.host.empty() || fail(n, name, "expected a host name"));
          if (k == "port") {
            const std::optional<int64_t> port = n.value_exact<int64_t>();
            if (!port || *port < 1 || *port > 65535) return fail(n, name, "expected a port number from 1 to 65535");
            s.gps.port = std::to_string(*port);
            return true;
          }
          if (k == "offset_ms") {
            const std::optional<int64_t> ms = n.value_exact<int64_t>();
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

std::string SettingsError::text() const {
  if (line == 0) return one_line(fmt::format("{}: {}", path, what));
  if (key.empty()) return one_line(fmt::format("{}:{}: {}", path, line, what));
  return one_line(fmt::format("{}:{}: {}: {}", path, line, key, what));
}

std::optional<Settings> parse_settings(std::string_view text, const std::string& path, SettingsError& error) {
  toml::table root;
  try {
    root = toml::parse(text, std::string_view(path));
  } catch (const toml::parse_error& e) {
    const auto lines = lines_of(text);
    const size_t line = e.source().begin.line;
    const std::string_view at = line >= 1 && line <= lines.size() ? lines[line - 1] : std::string_view();
    error = {path, int(line), key_at(lines, line), parse_error_words(e.description(), at, e.source().begin.column)};
    return std::nullopt;
  }
  Settings s;
  s.source = path;
  if (!Loader{path, error}.load(root, s)) return std::nullopt;
  return s;
}

std::optional<Settings> load_settings(const std::string& path, std::string& error) {
  SettingsError why;
  std::string text;
  std::optional<Settings> s;
  if (read_settings_text(path, text, why)) s = parse_settings(text, path, why);
  if (!s) error = why.text();
  return s;
}

}  // namespace morb
