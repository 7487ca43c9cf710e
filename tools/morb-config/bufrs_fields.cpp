// The fields of bufrs.cfg: a value or text of the reports by number. The three
// that the program itself gives a meaning have names; the others are reached as
// bufrs.value.N and bufrs.text.N and shown when the file holds them.
#include <fmt/format.h>

#include <charconv>

#include "bufrs_fields.hpp"

namespace morb::config {

namespace {

constexpr size_t kFileTextLength = 30;  // bufrs.cfg holds 30 characters of each text
const char* const kMissing = "missing";

std::string value_problem(int64_t v) {
  if (v < INT32_MIN || v >= MISSING_INT) return fmt::format("{} is out of range ({} to {})", v, INT32_MIN, MISSING_INT - 1);
  return "";
}

}  // namespace

Field report_value(std::string key, int index, std::string about,
                   std::vector<std::pair<std::string, int32_t>> names) {
  Field f{std::move(key), FileId::Bufrs, std::move(about), {}, {}, {}};
  auto name_of = [names](int32_t v) -> std::string {
    for (auto& [name, code] : names)
      if (code == v) return name;
    return "";
  };
  f.show = [=](const Station& s) {
    const int32_t v = s.bufrs.values[size_t(index)];
    if (v == MISSING_INT) return toml_quoted(kMissing);
    const std::string name = name_of(v);
    return name.empty() ? std::to_string(v) : toml_quoted(name);
  };
  f.set = [=](Station& s, std::string_view typed) -> std::string {
    std::string t;
    if (!unquote(typed, t)) return fmt::format("{} is not a closed quoted text", typed);
    int32_t& stored = s.bufrs.values[size_t(index)];
    if (t == kMissing) {
      stored = MISSING_INT;
      return "";
    }
    for (auto& [name, code] : names)
      if (t == name) {
        stored = code;
        return "";
      }
    int64_t v = 0;
    if (!read_number(t, v)) {
      std::string valid;
      for (auto& [name, code] : names) valid += name + ", ";
      return fmt::format("\"{}\" is not {}a whole number or {}", t, valid, kMissing);
    }
    if (std::string why = value_problem(v); !why.empty()) return why;
    stored = int32_t(v);
    return "";
  };
  f.problem = [](const Station&) { return std::string(); };
  return f;
}

Field report_text(std::string key, int index, std::string about) {
  Field f{std::move(key), FileId::Bufrs, std::move(about), {}, {}, {}};
  f.show = [=](const Station& s) {
    const std::string& t = s.bufrs.texts[size_t(index)];
    const size_t end = t.find_last_not_of(' ');
    return toml_quoted(end == std::string::npos ? std::string() : t.substr(0, end + 1));
  };
  f.set = [=](Station& s, std::string_view typed) -> std::string {
    std::string t;
    if (!unquote(typed, t)) return fmt::format("{} is not a closed quoted text", typed);
    if (t.size() > kFileTextLength) return fmt::format("\"{}\" is longer than {} characters", t, kFileTextLength);
    s.bufrs.set_text(index, t);
    return "";
  };
  f.problem = [](const Station&) { return std::string(); };
  return f;
}

namespace {

// N of "bufrs.value.N" or "bufrs.text.N" below limit; -1 for another key.
int numbered(std::string_view key, std::string_view prefix, int limit) {
  if (key.substr(0, prefix.size()) != prefix) return -1;
  key.remove_prefix(prefix.size());
  int n = -1;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
  if (ec != std::errc() || end != key.data() + key.size() || n < 0 || n >= limit) return -1;
  return n;
}

Field value_field(int i) {
  return report_value(fmt::format("bufrs.value.{}", i), i, fmt::format("report value {}, \"missing\" = not given", i), {});
}
Field text_field(int k) {
  return report_text(fmt::format("bufrs.text.{}", k), k, fmt::format("report text {}, 30 characters", k));
}

}  // namespace

std::optional<Field> numbered_bufrs_field(std::string_view key) {
  if (int i = numbered(key, "bufrs.value.", kReportValueCount); i >= 0) return value_field(i);
  if (int k = numbered(key, "bufrs.text.", kReportTextCount); k >= 0) return text_field(k);
  return std::nullopt;
}

std::vector<Field> present_bufrs_fields(const Station& s) {
  std::vector<Field> out;
  for (int i = 0; i < kReportValueCount; ++i)
    if (i != kMessageTypeValue && i != kRequestedDropValue && s.bufrs.values[size_t(i)] != MISSING_INT)
      out.push_back(value_field(i));
  for (int k = 0; k < kReportTextCount; ++k)
    if (k != kCallSignText && s.bufrs.texts[size_t(k)].find_first_not_of(' ') != std::string::npos)
      out.push_back(text_field(k));
  return out;
}

}  // namespace morb::config
