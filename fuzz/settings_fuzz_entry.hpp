#pragma once
// Fuzz entries of morb.toml as text: the program's reader on any text, and
// morb-config's one-line editor on any text and typed value. Shared by the
// libFuzzer targets and the normal test that replays their seeds.
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <toml++/toml.h>
#include <vector>

#include "devices/settings.hpp"
#include "settings_file.hpp"
#include "settings_keys.hpp"

namespace morb::fuzz {

// What any settings the reader gives holds, whatever the file said.
inline bool settings_hold(const Settings& s) {
  if (s.station_lock_wait_s < 0 || s.station_lock_wait_s > 3600) return false;
  for (const auto& [letter, dir] : s.drives)
    if (letter < 'A' || letter > 'Z') return false;
  return s.printer.kind != PrinterSettings::Kind::None || s.printer.target.empty();
}

// The text's lines, each with its own line end, as the editor must keep them.
inline std::vector<std::string_view> raw_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size() - 1);
    lines.push_back(text.substr(at, end + 1 - at));
    at = end + 1;
  }
  return lines;
}

// The reader on any text: settings, or one line of error naming the text's path,
// a line of the text and nothing but printable characters.
inline bool settings_text_fuzz_one(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string path = "/station/morb.toml";
  SettingsError error;
  const std::optional<Settings> s = parse_settings(text, path, error);
  if (s) return settings_hold(*s) && s->source == path;
  const std::string line = error.text();
  if (!line.starts_with(path + ":") || error.path != path) return false;
  if (std::any_of(line.begin(), line.end(), [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; })) return false;
  const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
  return error.line >= 1 && size_t(error.line) <= lines && !error.what.empty();
}

// The keys the editor is fuzzed with: every fixed one, ports and drives given
// by the sample and not.
inline const std::vector<config::SettingsKey>& edited_keys() {
  static const std::vector<config::SettingsKey> keys = [] {
    std::vector<config::SettingsKey> k;
    for (const char* name : {"ports.0x3F8", "ports.0x2f8", "ports.0x300", "drives.C", "drives.d",
                             "printer.device", "printer.queue", "printer.file", "clock.mode", "shell.path",
                             "banner.organisation", "banner.country", "station.lock_wait", "morb.toml:gps.source",
                             "morb.toml:gps.host", "morb.toml:gps.port", "morb.toml:gps.offset_ms",
                             "morb.toml:gps.earliest_date", "synergetics.access_word"})
      k.push_back(*config::settings_key(name));
    return k;
  }();
  return keys;
}

// What show gives for a typed value the reader takes: a text as typed (or as its
// TOML quotes read), a number or a date as TOML reads it.
inline std::optional<std::string> expected_shown(const config::SettingsKey& key, std::string_view typed) {
  const bool quoted = typed.starts_with('"') || typed.starts_with('\'');
  if (key.text && (!quoted || typed.find_first_of("\r\n") != std::string_view::npos))
    return config::toml_text(typed, true);
  toml::table one;
  try {
    one = toml::parse("v = " + std::string(typed));
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
  if (one.size() != 1) return std::nullopt;
  if (auto t = one["v"].value<std::string>(); t && key.text) return config::toml_text(*t, true);
  if (auto n = one["v"].value_exact<int64_t>(); n && !key.text) return std::to_string(*n);
  if (auto d = one["v"].value_exact<toml::date>(); d && !key.text)
    return fmt::format("{:04}-{:02}-{:02}", d->year, d->month, d->day);
  return std::nullopt;
}

// Lines [first, last] (1-based) of every key of key's section the change may
// touch: the key itself and its alternatives.
inline std::vector<std::pair<size_t, size_t>> key_ranges(std::string_view text, const config::SettingsKey& key) {
  std::vector<std::pair<size_t, size_t>> ranges;
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error&) {
    return ranges;
  }
  const toml::table* table = root[key.section].as_table();
  if (!table) return ranges;
  for (auto&& [k, node] : *table) {
    const bool alternative = std::find(key.alternatives.begin(), key.alternatives.end(), k.str()) != key.alternatives.end();
    if (key.names(k.str()) || alternative) ranges.emplace_back(k.source().begin.line, node.source().end.line);
  }
  return ranges;
}

// The editor on any text: byte 0 picks the key, the bytes up to the next NUL
// are the typed value, the rest the file's text. When the reader takes the
// text and the editor the value, the program reads the new text to that value
// (or to none given, for an empty value), and every line outside the key's
// own (and its alternatives') is kept as it was, in order, with its line end:
// lines are only added, a commented-out line of the key taken back.
inline bool settings_edit_fuzz_one(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  const config::SettingsKey& key = edited_keys()[data[0] % edited_keys().size()];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t nul = std::min(rest.find('\0'), rest.size());
  const std::string_view typed = rest.substr(0, nul);
  const std::string_view text = rest.substr(std::min(nul + 1, rest.size()));
  config::SettingsFile file;
  file.path = "/station/morb.toml";
  file.present = true;
  file.text = std::string(text);
  file.settings = parse_settings(file.text, file.path, file.error);
  if (!file.settings) return true;
  const config::SettingChange change = config::set_setting(file, key, typed);
  if (change.status != 0) return file.text == text && !change.message.empty();
  SettingsError error;
  const std::optional<Settings> again = parse_settings(file.text, file.path, error);
  if (!again || !settings_hold(*again)) return false;
  if (typed.empty()) {
    if (config::given_in_file(file, key)) return false;
  } else if (key.show(*again) != expected_shown(key, typed)) {
    return false;
  }
  // Every line outside the key's ranges is in the new text, in order; at most
  // one commented line is taken back, an alternative may be commented out.
  const auto ranges = key_ranges(text, key);
  const auto before = raw_lines(text), after = raw_lines(file.text);
  std::vector<size_t> kept;
  for (size_t i = 0; i < before.size(); ++i)
    if (std::none_of(ranges.begin(), ranges.end(), [&](const auto& r) { return i + 1 >= r.first && i + 1 <= r.second; }))
      kept.push_back(i);
  // The last line may gain the line end it lacked.
  const auto same = [&](size_t i, std::string_view got) {
    const std::string_view line = before[i];
    return got == line || (i + 1 == before.size() && !line.ends_with('\n') && got.starts_with(line) &&
                           (got.substr(line.size()) == "\n" || got.substr(line.size()) == "\r\n"));
  };
  // from_left[k]: where in after the kept lines before k end, matched as early
  // as they can be; from_right[k]: where those from k on begin, as late as can be.
  const size_t n = kept.size();
  std::vector<long> from_left(n + 1, 0), from_right(n + 1, long(after.size()));
  for (size_t k = 0; k < n; ++k) {
    long at = from_left[k];
    while (at < long(after.size()) && !same(kept[k], after[size_t(at)])) ++at;
    from_left[k + 1] = at < long(after.size()) ? at + 1 : long(after.size()) + 1;
  }
  for (size_t k = n; k-- > 0;) {
    long at = from_right[k + 1] - 1;
    while (at >= 0 && !same(kept[k], after[size_t(at)])) --at;
    from_right[k] = at;
  }
  if (from_left[n] <= long(after.size())) return true;
  // Else one commented line left out (taken back) must leave the rest in order.
  for (size_t k = 0; k < n; ++k) {
    const std::string_view line = before[kept[k]];
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '#' && from_left[k] <= long(after.size()) &&
        from_left[k] <= from_right[k + 1])
      return true;
  }
  return false;
}

}  // namespace morb::fuzz
