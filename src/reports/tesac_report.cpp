#include "reports/tesac_report.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "console/file_access.hpp"
#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "base/clock_convert.hpp"
#include "reports/bathy_report.hpp"
#include "reports/ship_check.hpp"

namespace morb {

namespace {

constexpr int kGroupLength = 5;
constexpr int kLastBathyGroup = 99;
constexpr int kMaxBathyFileGroups = 50;
constexpr int kMaxBathyFilePoints = 30;
constexpr int kMaxShortProfile = 25;
constexpr int kLevelDepthValues = 59;    // value 59 + i: depth of level i
constexpr int kLevelTempValues = 89;     // value 89 + i: temperature of level i
constexpr int kLevelSalinityValues = 119;
constexpr int kLevelCurrentDirectionValues = 199;
constexpr int kLevelCurrentSpeedValues = 224;
constexpr int32_t kKelvinTenths = 2732;
constexpr int kGroupWithBlank = 6;
constexpr int16_t kBaseLength = 35;

// Values the decoding fills only when the message gives them.
constexpr int kClearedValues[] = {9, 10, 11, 200, 225, 325, 327, 328, 329, 330, 332, 337, 338, 349, 356};

constexpr int kQuadrantValue = 1;
constexpr int kLatitudeValue = 41;
constexpr int kLongitudeValue = 42;
constexpr int kYearValue = 50, kMonthValue = 51, kDayValue = 52, kHourValue = 53, kMinuteValue = 54;
constexpr int kSection2AValue = 328;
constexpr int kSection2BValue = 329;
constexpr int kCurrentIndicatorValue = 337;

bool number(std::string_view s, int32_t& value) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  value = 0;
  for (char c : s) value = value * 10 + (c - '0');
  return true;
}

// Walks the groups of the compacted message: group k at 1-based positions 5k
// to 5k + 4, after the four-character first group. Any unreadable number marks
// the whole message as failed.
class GroupReader {
 public:
  GroupReader(ReportValues& report, std::string_view text) : report_(report), text_(text) {}

  int k = 1;
  bool ok = true;

  std::string group(int n) const {
    const size_t at = size_t(kGroupLength * n - 1);
    if (at + kGroupLength > text_.size()) return std::string(kGroupLength, ' ');
    return std::string(text_.substr(at, kGroupLength));
  }
  std::string next() const { return group(k); }
  // The characters from..to (1-based) of g as a number into value index (when given).
  int32_t read(const std::string& g, int from, int to) {
    int32_t v = 0;
    if (!number(std::string_view(g).substr(size_t(from - 1), size_t(to - from + 1)), v)) ok = false;
    return v;
  }
  void store(int index, int32_t v) { report_.values[size_t(index)] = v; }
  // The text after the last group taken.
  std::string rest() const {
    const size_t at = size_t(kGroupLength * k - 1);
    if (at >= text_.size()) return {};
    std::string r(text_.substr(at));
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
  }

 private:
  ReportValues& report_;
  std::string_view text_;
};

bool below_a(char c) { return uint8_t(c) < uint8_t('A'); }

// Hundredths of a degree from degrees and minutes.
int32_t hundredths(int32_t degrees, int32_t minutes) { return degrees * 100 + (minutes * 100) / 60; }

void decode_header(ReportValues& report, ProfileMessage& p, GroupReader& r, int16_t current_year, bool bathy,
                   bool instrument_group) {
  std::string g = r.group(1);
  p.slot(1) = g;
  r.store(kDayValue, r.read(g, 1, 2));
  r.store(kMonthValue, r.read(g, 3, 4));
  const int32_t j = r.read(g, 5, 5);
  r.store(kYearValue, (1900 + current_year) % 10 == j ? current_year : current_year - 1);

  g = r.group(2);
  p.slot(2) = g;
  r.store(kHourValue, r.read(g, 1, 2));
  r.store(kMinuteValue, r.read(g, 3, 4));

  g = r.group(3);
  p.slot(3) = g;
  const int32_t q = r.read(g, 1, 1);
  r.store(kQuadrantValue, q);
  const int32_t lat = hundredths(r.read(g, 2, 3), r.read(g, 4, 5));
  r.store(kLatitudeValue, q == 3 || q == 5 ? -lat : lat);
  g = r.group(4);
  p.slot(4) = g;
  const int32_t lon = hundredths(r.read(g, 1, 3), r.read(g, 4, 5));
  r.store(kLongitudeValue, q == 5 || q == 7 ? -lon : lon);
  r.k = 5;

  p.slot(5) = kNoWindGroup;
  g = r.next();
  if (g[0] >= '0' && g[0] <= '3') {
    p.slot(5) = g;
    r.store(kWindIndicatorValue, r.read(g, 1, 1));
    r.store(kWindDirectionValue, r.read(g, 2, 3));
    r.store(kWindSpeedValue, r.read(g, 4, 5));
    ++r.k;
  } else if (g == kNoWindGroup) {
    ++r.k;
  }

  p.slot(6) = kNoAirTemperatureGroup;
  g = r.next();
  if (g[0] == '4') {
    p.slot(6) = g;
    if (g.substr(1) != "////") {
      const int32_t t = r.read(g, 3, 5);
      r.store(kAirTemperatureValue, g[1] == '1' ? -t : t);
    }
    ++r.k;
  }

  g = r.next();
  if (g[0] != '8') {
    r.ok = false;
    return;
  }
  p.slot(7) = g;
  r.store(kSection2AValue, r.read(g, 4, 4));
  r.store(kSection2BValue, r.read(g, 5, 5));
  auto& v = report.values;
  if (bathy) v[kSection2AValue] = v[kSection2BValue];
  v[kSection2AValue] -= 7;
  ++r.k;

  p.level_group_count = 0;
  p.tesac_level_count = 0;
  p.instrument_group = instrument_group;
  p.slot(8).clear();
  if (instrument_group) {
    g = r.next();
    p.slot(8) = g;
    r.store(kInstrumentValue, r.read(g, 1, 2));
    r.store(kFallRateVariantValue, r.read(g, 3, 3));
    r.store(kRecorderValue, r.read(g, 4, 5));
    v[kInstrumentCodeValue] = v[kInstrumentValue] * 10 + v[kFallRateVariantValue];
    ++r.k;
  }
}

void decode_bathy_profile(ProfileMessage& p, GroupReader& r) {
  int points = 0;
  int32_t hundreds = 0;
  for (; r.ok && r.k <= kLastBathyGroup; ++r.k) {
    const std::string g = r.next();
    if (g == "00000" || g == "66666" || !below_a(g[0]) || !below_a(g[1])) break;
    if (p.level_group_count == kMaxBathyFileGroups) {
      r.ok = false;
      return;
    }
    p.level_groups[size_t(p.level_group_count++)] = g;
    if (g.compare(0, 3, "999") == 0) {
      hundreds = std::max(hundreds, r.read(g, 4, 5) * 100);
    } else if (points < kMaxBathyFilePoints) {
      ++points;
      r.store(kLevelDepthValues + points, r.read(g, 1, 2) + hundreds);
      int32_t t = r.read(g, 3, 5);
      if (t > 500) t = 500 - t;
      r.store(kLevelTempValues + points, t + kKelvinTenths);
    }
  }
  p.tesac_level_count = int16_t(points);
}

void decode_tesac_profile(ReportValues& report, ProfileMessage& p, GroupReader& r) {
  auto& v = report.values;
  int max_levels = kMaxTesacLevels;
  std::string g = r.next();
  p.current_section.clear();
  if (g[0] == '6') {
    report.message_type() = kMessageTypeCurrentProfile;
    p.kind = profile_kind::kCurrent;
    p.slot(10) = g;
    p.current_section = g;
    r.store(kCurrentIndicatorValue, r.read(g, 3, 3));
    const int32_t work = r.read(g, 4, 4);
    r.store(kSection2AValue, r.read(g, 5, 5));
    if (v[kSection2AValue] == 9) v[kSection2AValue] = work + 10;
    ++r.k;
    max_levels = kMaxShortProfile;
  } else {
    p.slot(9) = "/////";
    const bool salinity = v[kSection2BValue] != 0;
    p.kind = salinity ? profile_kind::kTemperatureSalinity : profile_kind::kTemperature;
    if (!salinity) max_levels = kMaxShortProfile;
  }
  int level = 0;
  while (r.ok && level < max_levels) {
    g = r.next();
    if (g[0] != '2') break;
    const size_t i = size_t(level++);
    p.depth_groups[i] = g;
    r.store(kLevelDepthValues + level, r.read(g, 2, 5));
    g = r.group(++r.k);
    if (p.kind == profile_kind::kCurrent) {
      p.current_groups[i] = g;
      r.store(kLevelCurrentDirectionValues + level, r.read(g, 1, 2));
      r.store(kLevelCurrentSpeedValues + level, r.read(g, 3, 5));
      ++r.k;
      continue;
    }
    if (g[0] != '3') {
      r.ok = false;
      return;
    }
    p.temperature_groups[i] = g;
    r.store(kLevelTempValues + level, g == "3////" ? MISSING_INT : r.read(g, 2, 5));
    g = r.group(++r.k);
    if (g[0] == '4') {
      p.salinity_groups[i] = g;
      r.store(kLevelSalinityValues + level, g == "4////" ? MISSING_INT : r.read(g, 2, 5));
      ++r.k;
    } else {
      p.salinity_groups[i] = "4////";
      r.store(kLevelSalinityValues + level, MISSING_INT);
    }
  }
  p.tesac_level_count = int16_t(level);
}

void decode_closing(ReportValues& report, ProfileMessage& p, GroupReader& r, bool bathy) {
  auto& v = report.values;
  if (r.next() == "00000") ++r.k;
  v[kPointCountValue] = p.tesac_level_count;
  v[kBottomDepthValue] = MISSING_INT;
  p.slot(9) = kNoBottomDepthGroup;
  p.slot(10) = kNoCurrentGroup;
  const std::string g = r.next();
  if (g != "55555" && !(bathy && g == "66666")) return;
  ++r.k;
  std::string h = r.next();
  if (h[0] == '1') {
    p.slot(9) = h;
    if (h.substr(1) != "////") v[kBottomDepthValue] = r.read(h, 2, 5);
    h = r.group(++r.k);
  }
  if (bathy && below_a(h[0]) && below_a(h[1])) {
    p.slot(10) = h;
    if (h != kNoCurrentGroup) {
      v[kCurrentMethodValue] = r.read(h, 1, 1) - 2;
      v[kCurrentDirectionValue] = r.read(h, 2, 3);
      v[kCurrentSpeedValue] = r.read(h, 4, 5);
    }
    ++r.k;
  }
}

// A SHIP report in the file goes through the SHIP checker, which works on the
// compacted text in MessageText; a failed check leaves message_type at 0.
bool check_ship_message(Morb& m) {
  check_ship_report(m);
  return m.report.message_type() != 0;
}

bool has_salinity(int16_t kind) {
  return kind == profile_kind::kTemperatureSalinity || kind == profile_kind::kSalinity;
}
bool has_temperature(int16_t kind) {
  return kind == profile_kind::kTemperatureSalinity || kind == profile_kind::kTemperature;
}

}  // namespace

int16_t decode_coded_text(std::string_view text, int16_t current_year, ReportValues& report, ProfileMessage& p) {
  auto& v = report.values;
  for (int index : kClearedValues) v[size_t(index)] = MISSING_INT;
  report.message_type() = 0;
  const std::string first(text.substr(0, 4));
  if (first == "BBXX") {
    report.message_type() = kMessageTypeMet;
    p.kind = profile_kind::kShip;
    return 0;
  }
  if (first == "NNXX") {
    report.message_type() = kMessageTypeNnxx;
    return 0;
  }
  if (first != "JJXX" && first != "JJYY" && first != "KKXX") return -1;
  const bool bathy = first[0] == 'J';
  report.message_type() = bathy ? kMessageTypeBathy : kMessageTypeTesac;
  p.kind = bathy ? profile_kind::kBathy : profile_kind::kTemperatureSalinity;
  GroupReader r(report, text);
  decode_header(report, p, r, current_year, bathy, first == "JJYY");
  if (r.ok) bathy ? decode_bathy_profile(p, r) : decode_tesac_profile(report, p, r);
  if (r.ok) decode_closing(report, p, r, bathy);
  if (!r.ok) {
    report.message_type() = 0;
    return -1;
  }
  const std::string sign = r.rest();
  if (sign != "]") report.set_text(kCallSignText, sign);
  return 0;
}

void decode_coded_message(Morb& m, int16_t& status) {
  // Compact: the groups run together without blanks, whatever the line layout.
  std::string text;
  const int count = std::clamp<int>(m.message.position, 0, FixedText<600>::kSize);
  for (char c : m.message.text.view().substr(0, size_t(count)))
    if (c != ' ') text += char(std::toupper(uint8_t(c)));
  m.message.text.blank();
  m.message.text.put(1, text);
  m.message.position = int16_t(text.size());
  text.resize(FixedText<600>::kSize, ' ');

  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(m.pf.clock, seconds, now);
  status = decode_coded_text(text, now.year, m.report, m.profile);
  if (status == 0 && m.report.message_type() == kMessageTypeMet && !check_ship_message(m)) status = -1;
  if (status != 0 || m.report.message_type() <= 0) {
    status = -1;
    m.report.message_type() = 0;
  }
}

void read_coded_message(Morb& m, std::string_view name, int16_t& status) {
  std::string file(name);
  for (char& c : file) c = char(std::toupper(uint8_t(c)));
  FileChannel channel;
  status = 0;
  if (!open_file(m.files, file_kind::kText, file, status, "OLD", false, channel)) {
    if (status == 0) status = -1;
    check_read(m.files, file, status);
    status = -1;
    return;
  }
  ScreenBuffer& s = m.pf.screen;
  s.write(std::string_view("Input record is:"), m.console.colours.fg, m.console.colours.bg);
  s.new_line();
  MessageText& msg = m.message;
  msg.text.blank();
  int count = 0;
  std::string line;
  while (count < FixedText<600>::kSize) {
    const int16_t read_status = channel.read_line(line);
    if (read_status == kEndOfFile) break;
    if (read_status != 0) {
      check_read(m.files, file, read_status);
      status = -1;
      return;
    }
    // A line takes the room left; the rest of the text stays blank.
    line.resize(std::min(line.size(), size_t(FixedText<600>::kSize - count)));
    msg.text.put(count + 1, line);
    s.write(std::string_view(line), m.console.colours.fg, m.console.colours.bg);
    s.new_line();
    count = int(msg.text.trimmed().size());
  }
  msg.position = int16_t(count);
  channel.close();
  pause_for_dos_command(m.files);
  decode_coded_message(m, status);
}

int16_t tesac_message_length(const Morb& m) {
  const ProfileMessage& p = m.profile;
  int length = int(profile_call_sign(m).size()) + kBaseLength;
  if (m.goes.bathy_buffer_space != kBathyUsableSize) length += 1;
  if (p.slot(5) != kNoWindGroup) length += kGroupWithBlank;
  if (p.slot(6) != kNoAirTemperatureGroup) length += kGroupWithBlank;
  if (p.slot(9) != kNoBottomDepthGroup) length += 2 * kGroupWithBlank;
  const int per_level = p.kind == profile_kind::kTemperatureSalinity ? 3 : 2;
  length += per_level * kGroupWithBlank * p.tesac_level_count;
  if (p.kind == profile_kind::kCurrent) length += kGroupWithBlank;
  return int16_t(length);
}

std::vector<ReportItem> tesac_items(const Morb& m) {
  const ProfileMessage& p = m.profile;
  std::vector<ReportItem> items;
  items.push_back({"KKXX"});
  for (int k = 1; k <= 7; ++k) {
    if ((k == 5 && p.slot(5) == kNoWindGroup) || (k == 6 && p.slot(6) == kNoAirTemperatureGroup)) continue;
    items.push_back({p.slot(k)});
  }
  // A current profile opens with its own section group; each of its levels is
  // a depth group and a current group.
  const bool current = p.kind == profile_kind::kCurrent;
  if (current) items.push_back({p.current_section});
  items.back().new_line_after = true;
  const int per_line = p.kind == profile_kind::kTemperatureSalinity ? 4 : 6;
  const int levels = std::clamp<int>(p.tesac_level_count, 0, kMaxTesacLevels);
  for (int i = 0; i < levels; ++i) {
    items.push_back({p.depth_groups[size_t(i)]});
    if (current) items.push_back({p.current_groups[size_t(i)]});
    if (has_temperature(p.kind)) items.push_back({p.temperature_groups[size_t(i)]});
    if (has_salinity(p.kind)) items.push_back({p.salinity_groups[size_t(i)]});
    if ((i + 1) % per_line == 0) items.back().new_line_after = true;
  }
  if (p.slot(9) != kNoBottomDepthGroup) {
    items.push_back({"55555"});
    items.push_back({p.slot(9)});
  }
  items.push_back({profile_call_sign(m)});
  return items;
}

void load_tesac_message(Morb& m, int16_t& status) {
  const int32_t type = m.report.message_type();
  if (type == kMessageTypeBathy) {
    load_bathy_message(m, status);
  } else if (type == kMessageTypeTesac || type == kMessageTypeCurrentProfile) {
    load_profile_report(m, "TESAC", tesac_message_length(m), tesac_items(m), status);
  } else {
    show_message(m.console, "Message type can not be sent via GOES.  Aborting send", 2, 1);
    status = -1;
  }
}

}  // namespace morb
