#pragma once
// One named field of a station file: how it is shown (a TOML value), how a typed
// value is read and checked into it, and what is wrong with the value it holds.
// Every field is built by one of the makers below, so that the same rule refuses a
// bad value in `set` and reports it in `check`.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "station.hpp"

namespace morb::config {

struct Field {
  std::string key;    // "goes.bathy.channel"
  FileId file;
  std::string about;  // type, unit and meaning, shown as the line's comment
  std::function<std::string(const Station&)> show;                 // the value in TOML
  std::function<std::string(Station&, std::string_view)> set;      // "" or why not
  std::function<std::string(const Station&)> problem;              // "" or what is wrong
  bool advisory = false;  // a problem that does not stop the program is a warning
};

// A value typed on the command line: surrounding quotes removed, TOML escapes
// (\" \\ \t \uXXXX) read. False when a quoted text is not closed.
bool unquote(std::string_view typed, std::string& text);
// A TOML basic string of text: quotes, escapes for quotes, backslashes and every
// byte outside printable ASCII.
std::string toml_quoted(std::string_view text);

// Reads a whole number: decimal with an optional sign, or 0x hexadecimal.
bool read_number(std::string_view text, int64_t& value);

// A rule on a number beyond its range: "" or the reason it is refused.
using NumberRule = std::function<std::string(int64_t)>;
// A rule on a text: "" or the reason it is refused; it may also normalise the text.
using TextRule = std::function<std::string(std::string&)>;

// get(station) is a generic lambda giving a reference to the stored field.
template <class Get>
Field number(std::string key, FileId file, std::string about, int64_t lo, int64_t hi, Get get,
             bool hex = false, NumberRule rule = {});
template <class Get>
Field flag(std::string key, FileId file, std::string about, Get get, bool nonzero_is_yes);
// A flag in the low byte of a word; the high byte is kept.
template <class Get>
Field byte_flag(std::string key, FileId file, std::string about, Get get);
template <class Get>
Field choice(std::string key, FileId file, std::string about,
             std::vector<std::pair<std::string, int>> names, Get get);
// A blank-padded text of width characters, shown without its trailing blanks.
template <class Get>
Field text(std::string key, FileId file, std::string about, size_t width, Get get, TextRule rule = {});
// A time of day coded HHMMSS, shown "HH:MM:SS"; as an interval it must be 0 or
// divide 24 hours into equal parts.
template <class Get>
Field clock_time(std::string key, FileId file, std::string about, Get get, bool interval);

// Every named field of every file, in the order they are shown.
const std::vector<Field>& all_fields();
// A named field or a numbered one of bufrs.cfg; nullopt for an unknown key.
std::optional<Field> find_field(std::string_view key);

}  // namespace morb::config

#include "field_makers.hpp"
