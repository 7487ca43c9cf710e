#include "reports/report_decoder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "devices/terminal_text.hpp"
#include "reports/decoder_groups.hpp"

namespace morb {

namespace decoding {

Groups::Groups(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(uint8_t(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(uint8_t(text[i]))) ++i;
    if (i > start) list_.emplace_back(text.substr(start, i - start));
  }
}

const std::string& Groups::peek(size_t ahead) const {
  static const std::string none;
  return at_ + ahead < list_.size() ? list_[at_ + ahead] : none;
}

bool is_coded_group(std::string_view g) {
  return g.size() == 5 && std::all_of(g.begin(), g.end(), [](char c) { return (c >= '0' && c <= '9') || c == '/'; });
}

bool is_call_sign(std::string_view g) {
  return std::all_of(g.begin(), g.end(), [](char c) { return std::isalnum(uint8_t(c)) != 0; }) &&
         std::any_of(g.begin(), g.end(), [](char c) { return std::isalpha(uint8_t(c)) != 0; });
}

GroupDecoding::GroupDecoding(std::string_view group, std::string meaning) {
  group_.group = std::string(group);
  group_.meaning = std::move(meaning);
  if (group.empty())
    fail("the report ends before this group");
  else if (group.size() != 5)
    fail("a group has five characters");
}

int GroupDecoding::digits(int first, int count) const {
  const std::string& g = group_.group;
  if (first < 1 || size_t(first - 1 + count) > g.size()) return -2;
  const std::string_view part = std::string_view(g).substr(size_t(first - 1), size_t(count));
  if (part.find_first_not_of('/') == std::string_view::npos) return -1;
  int v = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return -2;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string GroupDecoding::part(int first, int count) const {
  // A fault reaches the terminal and the transmission log: the group's bytes as shown.
  return shown_text(std::string_view(group_.group).substr(size_t(first - 1), size_t(count)));
}

void GroupDecoding::fail(std::string why) {
  if (group_.fault.empty()) group_.fault = std::move(why);
}

void GroupDecoding::add(std::string_view name, double number, int decimals, std::string_view unit,
                        std::string_view note) {
  add(DecodedValue{std::string(name), number, false, decimals, std::string(unit), std::string(note)});
}

int GroupDecoding::check(std::string_view name, int first, int count, int lo, int hi, bool required) {
  if (failed()) return -1;
  const int v = digits(first, count);
  if (v == -2)
    fail(fmt::format("{}: \"{}\" is neither digits nor solidi", name, part(first, count)));
  else if (v == -1 && required)
    fail(fmt::format("{} may not be missing", name));
  else if (v >= 0 && (v < lo || v > hi))
    fail(fmt::format("{} {:0{}d} is outside {:0{}d} to {:0{}d}", name, v, count, lo, count, hi, count));
  return failed() ? -1 : v;
}

void GroupDecoding::note(std::string_view meaning) {
  if (!group_.values.empty()) group_.values.back().note = std::string(meaning);
}

bool GroupDecoding::number(std::string_view name, int first, int count, int lo, int hi, double scale, int decimals,
                           std::string_view unit, bool required) {
  const int v = check(name, first, count, lo, hi, required);
  if (failed()) return false;
  if (v == -1)
    add(DecodedValue{std::string(name), 0, true, decimals, std::string(unit), {}});
  else
    add(name, v * scale, decimals, unit);
  return true;
}

bool GroupDecoding::code(std::string_view name, int first, int count, CodeTable table, std::string_view table_name,
                         bool required) {
  if (failed()) return false;
  const int v = digits(first, count);
  if (v == -2 || (v == -1 && required)) {
    fail(fmt::format("{} {} is not a figure of {}", name, part(first, count), table_name));
    return false;
  }
  if (v == -1) {
    add(DecodedValue{std::string(name), 0, true, 0, {}, {}});
    return true;
  }
  for (const CodeEntry& e : table)
    if (e.code == v) {
      add(name, v, 0, "", e.meaning);
      return true;
    }
  fail(fmt::format("{} {:0{}d} is not in {}", name, v, count, table_name));
  return false;
}

DecodedGroup noted_group(std::string_view group, std::string meaning, std::string_view note) {
  DecodedGroup g{std::string(group), std::move(meaning), {}, {}};
  g.values.push_back(DecodedValue{"", 0, false, 0, {}, std::string(note)});
  return g;
}

DecodedGroup faulty_group(std::string_view group, std::string meaning, std::string why) {
  return DecodedGroup{std::string(group), std::move(meaning), {}, std::move(why)};
}

const CodeTable kWindIndicatorTable = {{0, "m/s, estimated"},
                                       {1, "m/s, from anemometer"},
                                       {3, "knots, estimated"},
                                       {4, "knots, from anemometer"}};

std::string wind_unit(int indicator) {
  if (indicator == 0 || indicator == 1) return "m/s";
  if (indicator == 3 || indicator == 4) return "kt";
  return "";
}

const CodeTable kQuadrantTable = {{1, "north, east"}, {3, "south, east"}, {5, "south, west"}, {7, "north, west"}};

int latitude_sign(int quadrant) { return quadrant == 3 || quadrant == 5 ? -1 : 1; }
int longitude_sign(int quadrant) { return quadrant == 5 || quadrant == 7 ? -1 : 1; }

void decode_direction(GroupDecoding& d, std::string_view name, int first, std::string_view ninety_nine) {
  if (d.digits(first, 2) == 99)
    d.add(name, 99, 0, "", ninety_nine);
  else
    d.number(name, first, 2, 0, 36, 10, 0, "deg");
}

void decode_wind(GroupDecoding& d, std::string_view unit) {
  const int dd = d.digits(2, 2);
  decode_direction(d, "wind direction", 2, "variable");
  d.number("wind speed", 4, 2, 0, 99, 1, 0, unit);
  if (!d.failed() && dd == 0 && d.digits(4, 2) > 0) d.fail("a calm (direction 00) has speed 00");
}

}  // namespace decoding

const DecodedValue* DecodedGroup::value(std::string_view name) const {
  for (const DecodedValue& v : values)
    if (v.name == name && !v.missing) return &v;
  return nullptr;
}

std::string_view DecodedGroup::form() const {
  const std::string_view m = meaning;
  return m.substr(0, m.find(','));
}

const DecodedGroup* DecodedReport::first_fault() const {
  for (const DecodedGroup& g : groups)
    if (!g.decodes()) return &g;
  return nullptr;
}

DecodedReport decode_report(std::string_view text) {
  using namespace decoding;
  Groups groups(text);
  DecodedReport report;
  const std::string id = groups.take();
  if (id == "BBXX") {
    report.form = "FM 13 SHIP";
    report.groups.push_back(noted_group(id, "MiMiMjMj, report identifier", "SHIP report of a sea station"));
    decode_ship(groups, report);
  } else if (id == "JJXX" || id == "JJYY" || id == "KKXX") {
    report.form = id[0] == 'J' ? "FM 63 BATHY" : "FM 64 TESAC";
    report.groups.push_back(noted_group(id, "MiMiMjMj, report identifier", id[0] == 'J' ? "BATHY report" : "TESAC report"));
    decode_profile(groups, id, report);
  } else {
    report.groups.push_back(faulty_group(id, "MiMiMjMj, report identifier",
                                         id.empty() ? "the report is empty"
                                                    : "not BBXX (SHIP), JJXX or JJYY (BATHY) nor KKXX (TESAC)"));
    // Every group is listed: without its form the rest can not be read.
    while (!groups.done())
      report.groups.push_back(faulty_group(groups.take(), "after an unknown report identifier", "not read"));
  }
  return report;
}

std::string decoded_line(const DecodedGroup& g) {
  // The group as the report holds it may hold any byte; the line only printable ones.
  std::string line = fmt::format("{:<6} {}", shown_text(g.group), g.meaning);
  if (!g.decodes()) return line + ": DOES NOT DECODE: " + g.fault;
  std::string values;
  for (const DecodedValue& v : g.values) {
    std::string one = v.name;
    if (v.missing) {
      one += " missing";
    } else if (v.unit.empty() && !v.note.empty()) {
      if (!v.name.empty()) one += fmt::format(" {}", v.number);
      one += (v.name.empty() ? "" : " (") + v.note + (v.name.empty() ? "" : ")");
    } else {
      one += fmt::format(" {:.{}f}", v.number, v.decimals);
      if (!v.unit.empty()) one += " " + v.unit;
      if (!v.note.empty()) one += " (" + v.note + ")";
    }
    values += (values.empty() ? "" : "; ") + one;
  }
  return values.empty() ? line : line + ": " + values;
}

std::string fault_line(const DecodedGroup& g) {
  return fmt::format(" Group {} ({}) does not decode: {}.", shown_text(g.group), g.meaning, g.fault);
}

}  // namespace morb
