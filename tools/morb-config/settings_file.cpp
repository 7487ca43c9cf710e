#include "settings_file.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <toml++/toml.h>
#include <vector>

#include "devices/atomic_file.hpp"
#include "station_dir.hpp"

namespace morb::config {

namespace {

std::string first_line_end(const std::string& text) {
  const size_t first = text.find('\n');
  return first != std::string::npos && first > 0 && text[first - 1] == '\r' ? "\r\n" : "\n";
}

// The text as lines without their ends, each line's own end kept (a file may
// mix them), and the end a new line gets: the file's first.
struct Lines {
  std::vector<std::string> lines;
  std::vector<std::string> ends;
  std::string eol;

  // The line end is made once, not assigned: g++ 12 at -O2 takes an assignment
  // to a short string here for a read of uninitialised bytes.
  explicit Lines(const std::string& text) : eol(first_line_end(text)) {
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      std::string ending = end < text.size() ? "\n" : "";
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        ending.insert(0, "\r");
      }
      lines.push_back(std::move(line));
      ends.push_back(std::move(ending));
      at = end + 1;
    }
  }
  void insert(size_t at, std::string line) {
    lines.insert(lines.begin() + long(at), std::move(line));
    ends.insert(ends.begin() + long(at), eol);
  }
  void erase(size_t first, size_t last) {
    lines.erase(lines.begin() + long(first), lines.begin() + long(last));
    ends.erase(ends.begin() + long(first), ends.begin() + long(last));
  }
  std::string text() const {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (ends[i].empty() ? eol : ends[i]);
    return out;
  }
};

std::string_view trimmed_left(std::string_view t) {
  const size_t first = t.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : t.substr(first);
}

// The byte where a column of the parser (1-based, counted in characters) begins.
size_t byte_of(std::string_view line, size_t column) {
  size_t at = 0;
  for (size_t seen = 1; at < line.size(); ++at)
    if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80 && seen++ == column) break;
  return at;
}

std::optional<toml::table> parsed(std::string_view text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

// The node of key in the section table, with the line its key begins on.
const toml::node* find_in(const toml::table* table, const SettingsKey& key, size_t* key_line = nullptr) {
  if (!table) return nullptr;
  for (auto&& [k, node] : *table)
    if (key.names(k.str())) {
      if (key_line) *key_line = k.source().begin.line;
      return &node;
    }
  return nullptr;
}

// The key as a new line writes it: ports keys in quotes, as the sample has them.
std::string written_key(const SettingsKey& key) {
  const bool bare = key.section != "ports" && !key.name.empty() &&
                    key.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") ==
                        std::string::npos;
  return bare ? key.name : toml_text(key.name, false);
}

// The TOML a typed value becomes: a text in quotes unless typed in TOML quotes;
// another value as typed when it reads as one TOML value, else in quotes too (for
// the reader to refuse it in its words).
std::string value_text(const SettingsKey& key, std::string_view typed) {
  const bool one_line = typed.find_first_of("\r\n") == std::string_view::npos;
  if (one_line && key.text && (typed.starts_with('"') || typed.starts_with('\''))) return std::string(typed);
  if (one_line && !key.text) {
    const auto probe = parsed("v = " + std::string(typed));
    if (probe && probe->size() == 1 && probe->contains("v")) return std::string(typed);
  }
  return toml_text(typed, false);
}

// One key's line, in lines as root reads them: set to value, or commented out
// when value is empty. "" or why the file can not be changed this way.
std::string edit(Lines& text, const toml::table& root, const SettingsKey& key, const std::string& value,
                 const std::optional<Settings>& settings) {
  const toml::table* table = root[key.section].as_table();
  size_t key_line = 0;
  if (const toml::node* node = find_in(table, key, &key_line)) {
    const auto& at = node->source();
    const size_t first = at.begin.line - 1, last = at.end.line - 1;
    if (value.empty()) {
      for (size_t i = key_line - 1; i <= last && i < text.lines.size(); ++i) text.lines[i] = "# " + text.lines[i];
      return "";
    }
    const std::string head = text.lines[first].substr(0, byte_of(text.lines[first], at.begin.column));
    const std::string tail = text.lines[last].substr(byte_of(text.lines[last], at.end.column));
    text.lines[first] = head + value + tail;
    text.ends[first] = text.ends[last];
    text.erase(first + 1, last + 1);
    return "";
  }
  if (value.empty()) return "";  // not given: the default holds already
  const std::string line = written_key(key) + " = " + value;
  if (!table) {
    // A [ports] table replaces every default port: a new one starts with the ports in use.
    if (!text.lines.empty() && !text.lines.back().empty()) text.insert(text.lines.size(), "");
    text.insert(text.lines.size(), "[" + key.section + "]");
    if (key.section == "ports" && settings)
      for (const auto& [address, device] : settings->ports)
        if (!key.names(fmt::format("0x{:X}", address)))
          text.insert(text.lines.size(), fmt::format("\"0x{:X}\" = {}", address, toml_text(device, false)));
    text.insert(text.lines.size(), line);
    return "";
  }
  const size_t header = table->source().begin.line - 1;
  if (table->is_inline() || header >= text.lines.size() || !trimmed_left(text.lines[header]).starts_with('['))
    return fmt::format("[{}] is not written as a section of its own: change it in the file", key.section);
  size_t end = header + 1;
  while (end < text.lines.size() && !trimmed_left(text.lines[end]).starts_with('[')) ++end;
  // The key commented out in its section is taken back, its comment kept.
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view body = trimmed_left(text.lines[i]);
    if (!body.starts_with('#')) continue;
    body = trimmed_left(body.substr(std::min(body.find_first_not_of('#'), body.size())));  // "#" alone: nothing
    const auto one = parsed(body);
    if (!one || one->size() != 1 || !key.names(one->begin()->first.str())) continue;
    const auto& at = one->begin()->second.source();
    if (at.begin.line != 1 || at.end.line != 1) continue;
    text.lines[i] = std::string(body.substr(0, byte_of(body, at.begin.column))) + value +
                    std::string(body.substr(byte_of(body, at.end.column)));
    return "";
  }
  size_t after = end;
  while (after > header + 1 && trimmed_left(text.lines[after - 1]).empty()) --after;
  text.insert(after, line);
  return "";
}

}  // namespace

SettingsFile load_settings_file(const std::string& dir) {
  SettingsFile file;
  file.path = station_path(dir, "morb.toml");
  if (::access(file.path.c_str(), F_OK) != 0 && errno == ENOENT) {
    file.settings = Settings{};
    return file;
  }
  if (!read_settings_text(file.path, file.text, file.error)) return file;
  file.present = true;
  file.settings = parse_settings(file.text, file.path, file.error);
  return file;
}

SettingChange set_setting(SettingsFile& file, const SettingsKey& key, std::string_view typed) {
  const std::string value = typed.empty() ? std::string() : value_text(key, typed);
  // A value typed in TOML quotes is one whole value by itself, or the reader's
  // words say why not: in the file the rest of its line (a comment with a
  // quote) could close it and be read into it.
  if (!value.empty() && !parsed("v = " + value)) {
    SettingsError error;
    parse_settings("[" + key.section + "]\n" + written_key(key) + " = " + value + "\n", file.path, error);
    return {2, fmt::format("{}: {}", key.spelling, error.what)};
  }
  Lines text(file.text);
  // A value given takes the place of the key's other spellings, which are
  // commented out; clearing the key leaves them.
  if (!value.empty()) {
    for (const std::string& other : key.alternatives) {
      SettingsKey alternative = key;
      alternative.name = other;
      if (const auto root = parsed(text.text())) edit(text, *root, alternative, "", file.settings);
    }
  }
  const auto root = parsed(text.text());
  SettingsError error;
  if (!root) {
    parse_settings(file.text, file.path, error);
    return {1, error.text() + ": nothing written (correct that line first)"};
  }
  if (std::string why = edit(text, *root, key, value, file.settings); !why.empty())
    return {1, fmt::format("{}: {}: nothing written", file.path, why)};
  const std::string changed = text.text();
  std::optional<Settings> settings = parse_settings(changed, file.path, error);
  if (!settings) {
    const std::string section = key.section + ".";
    if (error.key.starts_with(section) && key.names(std::string_view(error.key).substr(section.size())))
      return {2, fmt::format("{}: {}", key.spelling, error.what)};
    return {1, error.text() + ": nothing written"};
  }
  file.text = changed;
  file.settings = std::move(settings);
  return {};
}

bool given_in_file(const SettingsFile& file, const SettingsKey& key) {
  const auto root = parsed(file.text);
  return root && find_in((*root)[key.section].as_table(), key) != nullptr;
}

std::string save_settings_file(const SettingsFile& file) {
  if (int e = write_file_atomically(file.path, file.text); e != 0)
    return fmt::format("{} can not be written: {}", file.path, std::strerror(e));
  return "";
}

}  // namespace morb::config
