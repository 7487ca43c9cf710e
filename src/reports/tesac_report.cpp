#include "reports/tesac_report.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "base/clock_convert.hpp"
#include "base/message_text.hpp"
#include "console/console.hpp"
#include "devices/file_system.hpp"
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
constexpr int kTextLength = FixedText<600>::kSize;
// A line of the coded-message file longer than this is no line of a message.
constexpr size_t kLongestLine = 4096;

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
  std::string why;  // the operator's line for a message refused for a reason of its own

  void refuse(std::string reason) {
    ok = false;
    why = std::move(reason);
  }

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

// The wind group iuddff after the position, by its indicator iu (WMO code table
// 1855: 0 and 1 metres per second, 3 and 4 knots). A group of indicator 4 can
// also be the air temperature 4snTTT: it is the wind group when the air
// temperature group follows it, or when its second digit is a direction's
// (2 to 9) and no sign (0, 1) nor the slash of a missing temperature.
bool is_wind_group(const std::string& g, const std::string& next) {
  if (g[0] == '0' || g[0] == '1' || g[0] == '3') return true;
  if (g[0] != '4') return false;
  return next[0] == '4' || (g[1] >= '2' && g[1] <= '9');
}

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
  if (is_wind_group(g, r.group(r.k + 1))) {
    p.slot(5) = g;
    r.store(kWindIndicatorValue, r.read(g, 1, 1));
    r.store(kWindDirectionValue, r.read(g, 2, 3));
    r.store(kWindSpeedValue, r.read(g, 4, 5));
    ++r.k;
  } else if (g == kNoWindGroup) {
    ++r.k;
  } else if (g[0] != '4' && g[0] != '8' && g[0] >= '0' && g[0] <= '9') {
    r.refuse(" Wind group " + g + ": the wind indicator iu must be 0, 1, 3 or 4.");
    return;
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
  // A depth group beyond the last level the report holds would otherwise be
  // read as the closing text and sent as the call sign.
  if (r.ok && level == max_levels && r.next()[0] == '2')
    r.refuse(" TESAC message has more than " + std::to_string(max_levels) +
             " levels, more than one report holds: not sent.");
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

// The lines of the coded-message file, read in blocks: each without its line end
// (LF or CR LF), a Ctrl-Z ending the file. A line keeps at most room characters;
// once those end in a character that is not a blank nothing more of the file is
// read.
class BlockLines {
 public:
  explicit BlockLines(File& file) : file_(file) {}

  // 0 with the next line, kEndOfFile at the end, else an errno.
  int16_t next(std::string& line, size_t room) {
    line.clear();
    if (ended_) return kEndOfFile;
    bool any = false;
    for (;;) {
      if (pos_ == len_) {
        size_t n = 0;
        if (int error = file_.read_at(offset_, block_, sizeof block_, n); error != 0) return int16_t(error);
        offset_ += n;
        pos_ = 0;
        len_ = n;
        if (n == 0) {
          ended_ = true;
          break;
        }
      }
      const char c = block_[pos_++];
      if (c == kCtrlZ) {
        ended_ = true;
        break;
      }
      any = true;
      if (c == '\n') break;
      if (line.size() < room) {
        line += c;
      } else if (line.back() != ' ') {
        ended_ = true;  // the text is full
        return 0;
      }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any ? 0 : kEndOfFile;
  }

 private:
  static constexpr char kCtrlZ = 0x1A;
  File& file_;
  uint64_t offset_ = 0;  // of the next block in the file
  char block_[65536];
  size_t pos_ = 0;
  size_t len_ = 0;
  bool ended_ = false;
};

bool has_salinity(int16_t kind) {
  return kind == profile_kind::kTemperatureSalinity || kind == profile_kind::kSalinity;
}
bool has_temperature(int16_t kind) {
  return kind == profile_kind::kTemperatureSalinity || kind == profile_kind::kTemperature;
}

int16_t decode_into(std::string_view text, int16_t current_year, CodedMessage& coded) {
  ReportValues& report = coded.report;
  ProfileMessage& p = coded.profile;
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
  // The call sign ends the message: without it the message is not whole (a file
  // cut short), and one that is not letters and digits is no call sign.
  const std::string sign = r.ok ? r.rest() : std::string();
  if (r.ok && sign.empty()) r.refuse(" The message does not end with a call sign: it is not complete.");
  if (r.ok && sign != "]" && !call_sign_fault(sign).empty()) r.refuse(call_sign_fault(sign));
  if (!r.ok) {
    report.message_type() = 0;
    coded.why = r.why;
    return -1;
  }
  if (sign != "]") report.set_text(kCallSignText, sign);
  return 0;
}

// Joins a line of the file to the text before it, with a blank between the two
// unless the last word before and the first of the line make one group of five
// characters (a group cut at the line end): the groups as the file separates
// them, for the decoder.
void join_line(std::string& text, std::string_view line) {
  const size_t begin = line.find_first_not_of(' ');
  if (begin == std::string_view::npos) return;
  line = line.substr(begin, line.find_last_not_of(' ') - begin + 1);
  const size_t last_blank = text.rfind(' ');
  const size_t last = text.size() - (last_blank == std::string::npos ? 0 : last_blank + 1);
  const size_t first = std::min(line.find(' '), line.size());
  if (!text.empty() && !(last < 5 && last + first == 5)) text += ' ';
  text += line;
}

}  // namespace

CodedMessage decode_coded_text(std::string_view text, int16_t current_year, const ReportValues& report) {
  CodedMessage coded{.text = std::string(text), .report = report};
  coded.status = status_of(decode_into(text, current_year, coded));
  return coded;
}

CodedMessage decode_coded_message(FileAccess& files, std::string_view raw, const ReportValues& report) {
  // Compact: the groups run together without blanks, whatever the line layout.
  std::string text;
  for (char c : raw)
    if (c != ' ' && text.size() < size_t(kTextLength)) text += char(std::toupper(uint8_t(c)));
  text.resize(kTextLength, ' ');

  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(files.console.clock, seconds, now);
  CodedMessage coded = decode_coded_text(text, now.year, report);
  if (!coded.why.empty()) {
    files.console.screen.write(std::string_view(coded.why), files.console.colours.fg, files.console.colours.bg);
    files.console.screen.new_line();
  }
  if (ok(coded.status) && coded.report.message_type() == kMessageTypeMet) {
    // A SHIP report goes through the SHIP check; a failed check leaves message_type at 0.
    std::string laid_out(raw);
    for (char& c : laid_out) c = char(std::toupper(uint8_t(c)));
    ShipCheck ship = check_ship_report(files, coded.text, coded.report, laid_out);
    coded.text = std::move(ship.text);
    coded.report = std::move(ship.report);
    if (coded.report.message_type() == 0) coded.status = Status::kFailed;
  }
  if (!ok(coded.status) || coded.report.message_type() <= 0) {
    coded.status = Status::kFailed;
    coded.report.message_type() = 0;
  }
  return coded;
}

CodedMessage read_coded_message(FileAccess& files, std::string_view name, const ReportValues& report) {
  std::string file(name);
  for (char& c : file) c = char(std::toupper(uint8_t(c)));
  FileChannel channel;
  CodedMessage failed{.report = report};
  const OpenedFile opened = open_file(files, file_kind::kText, file, 0, "OLD", false, channel);
  if (!opened.open) {
    check_read(files, file, opened.status == 0 ? int16_t(-1) : opened.status);
    return failed;
  }
  ScreenBuffer& s = files.console.screen;
  const ScreenColours& colours = files.console.colours;
  s.write(std::string_view("Input record is:"), colours.fg, colours.bg);
  s.new_line();
  // The 600 characters hold the groups, the blanks between them left out as
  // they are read: a message laid out with blanks is read whole, and one whose
  // groups do not fit is refused, never sent cut.
  std::string groups;
  std::string laid_out;  // the lines joined as the groups run on (see join_line)
  std::string line;
  bool whole = true;
  BlockLines lines(channel.file());
  while (whole) {
    const int16_t read_status = lines.next(line, kLongestLine);
    if (read_status == kEndOfFile) break;
    if (read_status != 0) {
      check_read(files, file, read_status);
      return failed;
    }
    s.write(std::string_view(line), colours.fg, colours.bg);
    s.new_line();
    for (char c : line)
      if (c != ' ') groups += c;
    join_line(laid_out, line);
    whole = groups.size() <= size_t(kTextLength) && line.size() < kLongestLine;
  }
  channel.close();
  pause_for_dos_command(files);
  if (!whole) {
    const std::string why =
        " " + file + " holds more than " + std::to_string(kTextLength) + " characters besides blanks: not sent.";
    s.write(std::string_view(why), colours.fg, colours.bg);
    s.new_line();
    failed.report.message_type() = 0;  // read, and refused as a message
    return failed;
  }
  return decode_coded_message(files, laid_out, report);
}

Report tesac_report(const ProfileMessage& p, std::string_view call_sign) {
  Report report{"TESAC", kProfileSlot, {}};
  std::vector<MessageItem>& items = report.items;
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
  items.push_back({profile_call_sign(call_sign)});
  return report;
}

std::optional<Report> coded_message_report(const ReportValues& report, const ProfileMessage& p) {
  const int32_t type = report.message_type();
  if (type == kMessageTypeBathy) return bathy_report(p, report.call_sign());
  if (type == kMessageTypeTesac || type == kMessageTypeCurrentProfile) return tesac_report(p, report.call_sign());
  return std::nullopt;
}

}  // namespace morb
