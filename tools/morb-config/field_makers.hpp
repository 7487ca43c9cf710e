#pragma once
// The makers declared in field.hpp. Each wraps get for a const and a mutable
// station, so one accessor serves show, check and set.
#include <fmt/format.h>

#include "field.hpp"

namespace morb::config {

namespace detail {

std::string range_text(int64_t lo, int64_t hi, bool hex);
std::string number_text(int64_t value, bool hex);
std::string choice_names(const std::vector<std::pair<std::string, int>>& names);
// "HH:MM:SS" or "HH:MM" to HHMMSS; "" or why not.
std::string read_clock(std::string_view text, bool interval, int32_t& hhmmss);
std::string clock_problem(int32_t hhmmss, bool interval);
std::string clock_text(int32_t hhmmss);
std::string trimmed(const std::string& text);

}  // namespace detail

template <class Get>
Field number(std::string key, FileId file, std::string about, int64_t lo, int64_t hi, Get get, bool hex,
             NumberRule rule) {
  using Stored = std::remove_reference_t<decltype(get(std::declval<Station&>()))>;
  auto problem_of = [=](int64_t v) -> std::string {
    if (v < lo || v > hi) return fmt::format("{} is out of range ({})", detail::number_text(v, hex), detail::range_text(lo, hi, hex));
    return rule ? rule(v) : std::string();
  };
  // An address field stored as a signed word reads as its unsigned value.
  auto value_of = [=](const Station& s) -> int64_t {
    const Stored v = get(s);
    return hex && sizeof(Stored) == 2 ? int64_t(uint16_t(v)) : int64_t(v);
  };
  Field f{std::move(key), file, std::move(about), {}, {}, {}};
  f.show = [=](const Station& s) { return detail::number_text(value_of(s), hex); };
  f.set = [=](Station& s, std::string_view typed) -> std::string {
    int64_t v = 0;
    std::string t;
    if (!unquote(typed, t) || !read_number(t, v)) return fmt::format("\"{}\" is not a whole number", typed);
    if (std::string why = problem_of(v); !why.empty()) return why;
    get(s) = Stored(v);
    return "";
  };
  f.problem = [=](const Station& s) { return problem_of(value_of(s)); };
  return f;
}

namespace detail {
template <class Get>
Field flag_field(std::string key, FileId file, std::string about, Get get, int mask, bool nonzero_is_yes) {
  auto value_of = [=](const Station& s) { return int(get(s)) & mask; };
  Field f{std::move(key), file, std::move(about), {}, {}, {}};
  f.show = [=](const Station& s) {
    const int v = value_of(s);
    return v == 0 ? std::string("false") : v == 1 || nonzero_is_yes ? std::string("true") : std::to_string(v);
  };
  f.set = [=](Station& s, std::string_view typed) -> std::string {
    std::string t;
    unquote(typed, t);
    int on = -1;
    if (t == "true" || t == "yes" || t == "1") on = 1;
    if (t == "false" || t == "no" || t == "0") on = 0;
    if (on < 0) return fmt::format("\"{}\" is not true or false", typed);
    auto& word = get(s);
    word = std::remove_reference_t<decltype(word)>((int(word) & ~mask) | on);
    return "";
  };
  f.problem = [=](const Station& s) -> std::string {
    const int v = value_of(s);
    return v == 0 || v == 1 || nonzero_is_yes ? "" : fmt::format("{} is neither 0 (false) nor 1 (true)", v);
  };
  return f;
}
}  // namespace detail

template <class Get>
Field flag(std::string key, FileId file, std::string about, Get get, bool nonzero_is_yes) {
  return detail::flag_field(std::move(key), file, std::move(about), get, 0xFFFF, nonzero_is_yes);
}

template <class Get>
Field byte_flag(std::string key, FileId file, std::string about, Get get) {
  return detail::flag_field(std::move(key), file, std::move(about), get, 0xFF, true);
}

template <class Get>
Field choice(std::string key, FileId file, std::string about, std::vector<std::pair<std::string, int>> names,
             Get get) {
  using Stored = std::remove_reference_t<decltype(get(std::declval<Station&>()))>;
  auto name_of = [=](int v) -> std::string {
    for (auto& [name, code] : names)
      if (code == v) return name;
    return "";
  };
  const std::string label = key.substr(key.rfind('.') + 1);
  Field f{std::move(key), file, std::move(about), {}, {}, {}};
  f.show = [=](const Station& s) {
    const std::string name = name_of(int(get(s)));
    return name.empty() ? std::to_string(int(get(s))) : toml_quoted(name);
  };
  f.set = [=](Station& s, std::string_view typed) -> std::string {
    std::string t;
    unquote(typed, t);
    for (auto& [name, code] : names)
      if (t == name) {
        get(s) = Stored(code);
        return "";
      }
    return fmt::format("unknown {} \"{}\" (valid: {})", label, t, detail::choice_names(names));
  };
  f.problem = [=](const Station& s) -> std::string {
    if (!name_of(int(get(s))).empty()) return "";
    return fmt::format("code {} is not a known {} (valid: {})", int(get(s)), label, detail::choice_names(names));
  };
  return f;
}

template <class Get>
Field text(std::string key, FileId file, std::string about, size_t width, Get get, TextRule rule) {
  Field f{std::move(key), file, std::move(about), {}, {}, {}};
  auto check = [=](std::string& t) -> std::string {
    if (t.size() > width) return fmt::format("\"{}\" is longer than {} characters", t, width);
    return rule ? rule(t) : std::string();
  };
  f.show = [=](const Station& s) { return toml_quoted(detail::trimmed(get(s))); };
  f.set = [=](Station& s, std::string_view typed) -> std::string {
    std::string t;
    if (!unquote(typed, t)) return fmt::format("{} is not a closed quoted text", typed);
    if (std::string why = check(t); !why.empty()) return why;
    t.resize(width, ' ');
    get(s) = t;
    return "";
  };
  f.problem = [=](const Station& s) {
    std::string t = detail::trimmed(get(s));
    return check(t);
  };
  return f;
}

template <class Get>
Field clock_time(std::string key, FileId file, std::string about, Get get, bool interval) {
  Field f{std::move(key), file, std::move(about), {}, {}, {}};
  f.show = [=](const Station& s) {
    const int32_t v = get(s);
    return detail::clock_problem(v, interval).empty() ? toml_quoted(detail::clock_text(v)) : std::to_string(v);
  };
  f.set = [=](Station& s, std::string_view typed) -> std::string {
    std::string t;
    unquote(typed, t);
    int32_t v = 0;
    if (std::string why = detail::read_clock(t, interval, v); !why.empty()) return why;
    get(s) = v;
    return "";
  };
  f.problem = [=](const Station& s) { return detail::clock_problem(get(s), interval); };
  return f;
}

}  // namespace morb::config
