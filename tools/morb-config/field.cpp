#include "field.hpp"

#include <fmt/format.h>

#include <charconv>

#include "base/time_text.hpp"
#include "bufrs_fields.hpp"

namespace morb::config {

bool unquote(std::string_view typed, std::string& text) {
  text.clear();
  if (typed.empty() || typed.front() != '"') {
    text = std::string(typed);
    return true;
  }
  if (typed.size() < 2 || typed.back() != '"') return false;
  std::string_view body = typed.substr(1, typed.size() - 2);
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      text += body[i];
      continue;
    }
    if (++i >= body.size()) return false;
    const char c = body[i];
    if (c == 'u' && i + 4 < body.size()) {
      unsigned code = 0;
      auto [end, ec] = std::from_chars(body.data() + i + 1, body.data() + i + 5, code, 16);
      if (ec != std::errc() || end != body.data() + i + 5 || code > 0xFF) return false;
      text += char(code);
      i += 4;
    } else if (c == '"' || c == '\\') {
      text += c;
    } else if (c == 't') {
      text += '\t';
    } else {
      return false;
    }
  }
  return true;
}

std::string toml_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else if (u < 0x20 || u >= 0x7F)
      out += fmt::format("\\u{:04X}", u);
    else
      out += c;
  }
  return out + "\"";
}

bool read_number(std::string_view text, int64_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative) value = -value;
  return true;
}

namespace detail {

std::string number_text(int64_t value, bool hex) {
  return hex && value >= 0 ? fmt::format("0x{:X}", value) : std::to_string(value);
}

std::string range_text(int64_t lo, int64_t hi, bool hex) {
  return fmt::format("{} to {}", number_text(lo, hex), number_text(hi, hex));
}

std::string choice_names(const std::vector<std::pair<std::string, int>>& names) {
  std::string out;
  for (auto& [name, code] : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::string clock_text(int32_t hhmmss) { return format_hms(hhmmss); }

std::string clock_problem(int32_t v, bool interval) {
  const int h = v / 10000, m = v / 100 % 100, s = v % 100;
  if (v < 0 || h > 23 || m > 59 || s > 59) return fmt::format("{} is not a time HHMMSS from 00:00:00 to 23:59:59", v);
  const int seconds = h * 3600 + m * 60 + s;
  if (interval && seconds != 0 && 86400 % seconds != 0)
    return fmt::format("{} does not divide 24 hours into equal parts", format_hms(v));
  return "";
}

std::string read_clock(std::string_view text, bool interval, int32_t& hhmmss) {
  const std::string bad = fmt::format("\"{}\" is not a time HH:MM:SS{}", text, interval ? " or HH:MM" : "");
  int fields[3] = {0, 0, 0};
  size_t n = 0;
  for (size_t at = 0; at <= text.size(); at += 3) {
    if (n == 3 || at + 2 > text.size() || (at + 2 < text.size() && text[at + 2] != ':')) return bad;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 2, fields[n++]);
    if (ec != std::errc() || end != text.data() + at + 2) return bad;
    if (at + 2 == text.size()) break;
  }
  if (n < 2 || (n == 2 && !interval)) return bad;
  hhmmss = fields[0] * 10000 + fields[1] * 100 + fields[2];
  return clock_problem(hhmmss, interval);
}

std::string trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace detail

std::optional<Field> find_field(std::string_view key) {
  for (const Field& f : all_fields())
    if (f.key == key) return f;
  return numbered_bufrs_field(key);
}

}  // namespace morb::config
