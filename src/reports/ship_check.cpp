#include "reports/ship_check.hpp"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/console_line.hpp"
#include "reports/report_decoder.hpp"

namespace morb {

const std::array<const char*, kShipSlotCount> kShipSlotNames = {
    "YYGGI", "99LLL", "QLLLL", "4ihVV", "Nddff", "1sTTT", "2sTT/", "4PPPP", "5appp", "7wwWW", "8NCCC",
    "222Dv", "0sTTT", "2PPHH", "3dddd", "4PPHH", "5PPHH", "6IEER", "8STTT", "cSbDz", "00fff"};
const std::array<const char*, kShipSlotCount> kShipSlotBlanks = {
    "     ", "     ", "     ", "     ", "     ", "1////", "2////", "4////", "5////", "7////", "8////",
    "222//", "0////", "2////", "3////", "4////", "5////", "6////", "8////", "/////", "00///"};

void ShipSlots::clear() {
  for (size_t i = 0; i < slots.size(); ++i) slots[i] = kShipSlotBlanks[i];
}

void dead_reckon_back(ShipWork& w) {
  // Three hours at the ship's speed, 60 nautical miles to the degree of latitude.
  const float a = (270.0f - w.course) * 0.01745329f;
  const float d = w.speed * 0.05f;
  w.earlier_latitude = w.latitude + d * std::sin(a);
  w.earlier_longitude =
      w.longitude + d * std::cos(a) / std::cos((w.earlier_latitude + w.latitude) * 0.008726646f);
}

namespace {

constexpr int kTextLength = 600;
constexpr int kGroupLength = 5;
constexpr int kCellsPerLine = 11;
// Report value numbers written by the checker.
constexpr int kQuadrant = 1, kWindIndicator = 2, kCloudBase = 5, kVisibility = 6, kCloudCover = 7,
              kWindDirection = 9, kWindSpeed = 10, kAirTemperature = 11, kDewPoint = 12, kPressure = 13,
              kTendency = 14, kPresentWeather = 16, kLowCloudAmount = 19, kStationType = 23,
              kWindWavePeriod = 24, kWindWaveHeight = 25, kSwellDirection = 26, kSwellPeriod = 28,
              kSwellHeight = 30, kIcing = 32, kIceFirst = 35, kHumidity = 40, kLatitude = 41,
              kLongitude = 42, kDay = 52, kHour = 53, kSeaTemperature = 90, kEarlierLatitude = 150,
              kEarlierLongitude = 175, kShipDirection = 200, kShipSpeed = 225, kWetBulbIndicator = 343,
              kSeaTemperatureIndicator = 344, kHumidityKind = 357, kSeaTemperatureMethod = 358;
// A period of 99 (calm or not determinable) and a direction of 99 (confused sea)
// are kept as these codes.
constexpr int32_t kPeriod99 = 14;
constexpr int32_t kDirection99 = 62;

// Humidity kind by wet-bulb indicator 0-7; 8 and 9 have none.
int32_t humidity_kind(int32_t sw) {
  constexpr int32_t kinds[] = {0, 0, 1, -1, -1, 2, 2, 3};
  return sw >= 0 && sw < 8 ? kinds[sw] : MISSING_INT;
}

bool read_digits(std::string_view chars, int32_t& out) {
  int32_t v = 0;
  for (char c : chars) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool is_slashes(std::string_view chars) { return chars.find_first_not_of('/') == std::string_view::npos; }

class ShipChecker {
 public:
  ShipChecker(std::string& text, ReportValues& report, ShipSlots& slots, ShipWork& work)
      : text_(text), report_(report), slots_(slots), work_(work) {
    // Room for the group after the last one, which the ice step may look at.
    text_.resize(kTextLength + 2 * kGroupLength, ' ');
  }
  ~ShipChecker() { text_.resize(kTextLength); }

  int groups() const { return n_; }

  // True when the report was read to its end.
  bool run() {
    n_ = complete_groups();
    int p = 0;
    for (int q = 1; q <= 15 && p == 0; ++q)
      if (text_[size_t(q - 1)] == '9' && text_[size_t(q)] == '9') p = q;
    // The latitude group needs the day-and-hour group in front of it.
    if (p < 1 + 5) return false;
    report_.set_text(kCallSignText, p > 10 ? std::string_view(text_).substr(4, size_t(p - 10)) : "");
    text_ = text_.substr(0, 4) + text_.substr(size_t(p - 6));
    text_.resize(kTextLength + 2 * kGroupLength, ' ');
    n_ = complete_groups();

    for (int i = 5; i <= 40; ++i) v(i) = MISSING_INT;
    for (int i : {50, 51, 90, 200, 225, 343, 344, 357, 358}) v(i) = MISSING_INT;
    v(54) = 0;
    slots().clear();
    for (int s = 1; s <= 5; ++s) slots().slot(s) = group(s);

    if (!(read(1, 1, 2, kDay) && read(1, 3, 2, kHour) && read(1, 5, 1, kWindIndicator))) return false;
    v(kWindIndicator) -= 3;
    if (!read(2, 3, 3, kLatitude)) return false;
    v(kLatitude) *= 10;
    if (!(read(3, 1, 1, kQuadrant) && read(3, 2, 4, kLongitude))) return false;
    v(kLongitude) *= 10;
    if (v(kQuadrant) == 3 || v(kQuadrant) == 5) v(kLatitude) = -v(kLatitude);
    if (v(kQuadrant) > 3) v(kLongitude) = -v(kLongitude);
    if (!(read_unless_slashes(4, 2, 1, kStationType) && read_unless_slashes(4, 3, 1, kCloudBase))) return false;
    if (chars(4, 4, 2) != "//") {
      if (!read(4, 4, 2, kVisibility)) return false;
      v(kVisibility) -= 90;
    }
    if (!(read_unless_slashes(5, 1, 1, kCloudCover) && read_unless_slashes(5, 2, 2, kWindDirection) &&
          read_unless_slashes(5, 4, 2, kWindSpeed)))
      return false;

    k_ = 6;
    if (v(kWindSpeed) == 99 || group(6).starts_with("00")) {
      if (chars(6, 3, 3) != "///") {
        if (!read(6, 3, 3, kWindSpeed)) return false;
        slots().slot(21) = group(6);
      }
      k_ = 7;
    }
    // A report that ends with its wind groups has nothing more to read.
    if (k_ > n_) return true;

    for (const Entry& e : entries()) {
      if (!group(k_).starts_with(e.indicator) || (e.except != nullptr && group(k_).starts_with(e.except)))
        continue;
      if (!e.take(*this)) return false;
      if (++k_ > n_) return true;
    }
    if (v(kHumidity) == MISSING_INT) slots().slot(7) = kShipSlotBlanks[6];
    return read_ice();
  }

 private:
  struct Entry {
    const char* indicator;
    std::function<bool(ShipChecker&)> take;
    const char* except = nullptr;  // a group beginning with this is not the entry's
  };

  int32_t& v(int i) { return report_.values[size_t(i)]; }
  ShipSlots& slots() { return slots_; }
  int complete_groups() const {
    const size_t end = std::string_view(text_).substr(0, kTextLength).find_last_not_of(' ');
    const int length = end == std::string_view::npos ? 0 : int(end) + 1;
    return length < 4 ? 0 : (length - 4) / kGroupLength;
  }
  std::string group(int k) const { return text_.substr(size_t(kGroupLength * k - 1), kGroupLength); }
  std::string chars(int k, int first, int count) const { return group(k).substr(size_t(first - 1), size_t(count)); }
  bool read(int k, int first, int count, int value) { return read_digits(chars(k, first, count), v(value)); }
  bool read_unless_slashes(int k, int first, int count, int value) {
    return is_slashes(chars(k, first, count)) || read(k, first, count, value);
  }
  void copy_to(int s) { slots().slot(s) = group(k_); }
  bool given() const { return !is_slashes(chars(k_, 2, 4)); }

  bool take_air_temperature() {
    if (!given()) return true;
    int32_t sn = 0;
    if (!(read_digits(chars(k_, 2, 1), sn) && read(k_, 3, 3, kAirTemperature))) return false;
    if (sn == 1) v(kAirTemperature) = -v(kAirTemperature);
    copy_to(6);
    return true;
  }
  bool take_dew_point() {
    if (!given()) return true;
    int32_t sn = 0;
    if (!read_digits(chars(k_, 2, 1), sn)) return false;
    if (sn == 9) {
      // Relative humidity in place of the dew point.
      if (!read(k_, 3, 3, kHumidity)) return false;
      v(kDewPoint) = MISSING_INT;
      v(kHumidityKind) = MISSING_INT;
    } else {
      if (!read(k_, 3, 2, kDewPoint)) return false;
      if (sn == 1) v(kDewPoint) = -v(kDewPoint);
    }
    copy_to(7);
    return true;
  }
  bool take_pressure() {
    if (!given()) return true;
    if (!read(k_, 2, 4, kPressure)) return false;
    copy_to(8);
    return true;
  }
  bool take_tendency() {
    if (!given()) return true;
    // Either part may be missing ("56///": a characteristic without its amount).
    if (!(read_unless_slashes(k_, 2, 1, kTendency) && read_unless_slashes(k_, 3, 3, kTendency + 1)))
      return false;
    copy_to(9);
    return true;
  }
  bool take_weather() {
    if (!(read_unless_slashes(k_, 2, 2, kPresentWeather) && read_unless_slashes(k_, 4, 1, kPresentWeather + 1) &&
          read_unless_slashes(k_, 5, 1, kPresentWeather + 2)))
      return false;
    copy_to(10);
    return true;
  }
  bool take_clouds() {
    for (int i = 0; i < 4; ++i)
      if (!read_unless_slashes(k_, 2 + i, 1, kLowCloudAmount + i)) return false;
    copy_to(11);
    return true;
  }
  bool take_ship_movement() {
    if (group(k_) == "222//") return true;
    if (chars(k_, 4, 1) != "/") {
      if (!read(k_, 4, 1, kShipDirection)) return false;
      const int32_t ds = v(kShipDirection);
      if (ds == 9) {
        v(kEarlierLatitude) = MISSING_INT;
        v(kEarlierLongitude) = MISSING_INT;
      } else {
        ShipWork& w = work_;
        w.course = float((ds * 45) % 360);
        if (chars(k_, 5, 1) != "/") {
          if (!read(k_, 5, 1, kShipSpeed)) return false;
          const int32_t vs = v(kShipSpeed);
          w.speed = vs == 0 ? 0.0f : 5.0f * float(vs) - 2.5f;
          w.latitude = float(v(kLatitude)) * 0.01f;
          w.longitude = float(v(kLongitude)) * 0.01f;
          dead_reckon_back(w);
          v(kEarlierLatitude) = int32_t(std::lround((w.earlier_latitude - w.latitude) * 10.0f));
          v(kEarlierLongitude) = int32_t(std::lround((w.earlier_longitude - w.longitude) * 10.0f));
        }
      }
    }
    copy_to(12);
    return true;
  }
  bool take_sea_temperature() {
    if (!given()) return true;
    if (!(read(k_, 2, 1, kSeaTemperatureIndicator) && read(k_, 3, 3, kSeaTemperature))) return false;
    const int32_t ss = v(kSeaTemperatureIndicator);
    if (ss % 2 == 1) v(kSeaTemperature) = -v(kSeaTemperature);
    if (ss < 6) v(kSeaTemperatureMethod) = ss / 2;
    copy_to(13);
    return true;
  }
  bool take_wind_waves() {
    if (!(read_unless_slashes(k_, 2, 2, kWindWavePeriod) && read_unless_slashes(k_, 4, 2, kWindWaveHeight)))
      return false;
    if (v(kWindWavePeriod) == 99) v(kWindWavePeriod) = kPeriod99;
    copy_to(14);
    return true;
  }
  bool take_swell_directions() {
    for (int i = 0; i < 2; ++i) {
      if (!read_unless_slashes(k_, 2 + 2 * i, 2, kSwellDirection + i)) return false;
      if (v(kSwellDirection + i) == 99) v(kSwellDirection + i) = kDirection99;
    }
    copy_to(15);
    return true;
  }
  // Swell n (0 first, 1 second): period and height, each unless slashes (the
  // blank forms "4////" and "5////" are groups of the report too).
  bool take_swell(int n) {
    if (!(read_unless_slashes(k_, 2, 2, kSwellPeriod + n) && read_unless_slashes(k_, 4, 2, kSwellHeight + n)))
      return false;
    copy_to(16 + n);
    return true;
  }
  bool take_icing() {
    if (!(read_unless_slashes(k_, 2, 1, kIcing) && read_unless_slashes(k_, 3, 2, kIcing + 1) &&
          read_unless_slashes(k_, 5, 1, kIcing + 2)))
      return false;
    copy_to(18);
    return true;
  }
  bool take_wet_bulb() {
    if (!given()) return true;
    if (!(read(k_, 2, 1, kWetBulbIndicator) && read(k_, 3, 3, kHumidity))) return false;
    const int32_t sw = v(kWetBulbIndicator);
    v(kHumidityKind) = humidity_kind(sw);
    if (sw != 0 && sw != 5) v(kHumidity) = -v(kHumidity);
    copy_to(19);
    return true;
  }

  // "ICE" and the ice group were compacted together: the group starts after the word.
  bool read_ice() {
    if (group(k_).starts_with("ICE")) {
      const std::string joined = chars(k_, 4, 2) + chars(k_ + 1, 1, 3);
      text_.replace(size_t(kGroupLength * k_ - 1), kGroupLength, joined);
      text_.replace(size_t(kGroupLength * (k_ + 1) - 1), kGroupLength, std::string(kGroupLength, ' '));
    }
    const std::string ice = group(k_);
    if (ice == "/////") return true;
    for (int i = 0; i < kGroupLength; ++i)
      if (!read_unless_slashes(k_, 1 + i, 1, kIceFirst + i)) return false;
    slots().slot(20) = ice;
    return true;
  }

  // In the order of the report. The section 2 indicator "222" is no dew-point group
  // (its sign digit is never 2): a report without a dew point keeps its ship's
  // movement.
  static const std::vector<Entry>& entries() {
    static const std::vector<Entry> table = {
        {"1", &ShipChecker::take_air_temperature}, {"2", &ShipChecker::take_dew_point, "222"},
        {"4", &ShipChecker::take_pressure},        {"5", &ShipChecker::take_tendency},
        {"7", &ShipChecker::take_weather},         {"8", &ShipChecker::take_clouds},
        {"222", &ShipChecker::take_ship_movement}, {"0", &ShipChecker::take_sea_temperature},
        {"2", &ShipChecker::take_wind_waves},      {"3", &ShipChecker::take_swell_directions},
        {"4", [](ShipChecker& c) { return c.take_swell(0); }},
        {"5", [](ShipChecker& c) { return c.take_swell(1); }},
        {"6", &ShipChecker::take_icing},           {"8", &ShipChecker::take_wet_bulb}};
    return table;
  }

  std::string& text_;
  ReportValues& report_;
  ShipSlots& slots_;
  ShipWork& work_;
  int n_ = 0;
  int k_ = 0;
};

void line(Console& c, std::string_view text) {
  c.screen.write(text, c.colours.fg, c.colours.bg);
  c.screen.new_line();
}

// A labelled row of six-character cells: an empty line, the label and ten cells,
// six blanks and eleven cells; longer rows go on in the same layout.
void row(Console& c, std::string_view label, const std::vector<std::string>& groups) {
  std::vector<std::string> cells{std::string(label)};
  cells.insert(cells.end(), groups.begin(), groups.end());
  for (size_t i = 0; i < cells.size(); i += kCellsPerLine) {
    const bool second = (i / kCellsPerLine) % 2 == 1;
    if (!second) c.screen.new_line();
    std::string text = second ? "      " : "";
    for (size_t j = i; j < cells.size() && j < i + kCellsPerLine; ++j) text += " " + cells[j];
    line(c, text);
  }
}

// The slot of a group by its symbolic form as the decoder names it; the forms
// not listed (3PoPoPoPo, 6RRRtR, 9GGgg, instrumental waves, sections 3 and 5)
// have none.
int slot_of_form(std::string_view form) {
  static constexpr std::pair<std::string_view, int> kSlots[] = {
      {"YYGGiw", 1},         {"99LaLaLa", 2},       {"QcLoLoLoLo", 3},    {"iRiXhVV", 4},
      {"Nddff", 5},          {"1snTTT", 6},         {"2snTdTdTd", 7},     {"29UUU", 7},
      {"4PPPP", 8},          {"5appp", 9},          {"7wwW1W2", 10},      {"8NhCLCMCH", 11},
      {"222Dsvs", 12},       {"0ssTwTwTw", 13},     {"2PwPwHwHw", 14},    {"3dw1dw1dw2dw2", 15},
      {"4Pw1Pw1Hw1Hw1", 16}, {"5Pw2Pw2Hw2Hw2", 17}, {"6IsEsEsRs", 18},    {"8swTbTbTb", 19},
      {"ciSibiDizi", 20},    {"00fff", 21}};
  for (const auto& [f, slot] : kSlots)
    if (f == form) return slot;
  return 0;
}

// The first slot other than own that shows group (a slot at its blank form
// shows nothing); 0 for none.
int shown_elsewhere(const ShipSlots& slots, const std::string& group, int own) {
  for (int s = 1; s <= kShipSlotCount; ++s)
    if (s != own && slots.slot(s) == group && group != kShipSlotBlanks[size_t(s - 1)]) return s;
  return 0;
}

}  // namespace

std::vector<std::string> unknown_group_lines(const ShipCheck& check, std::string_view laid_out) {
  // One line for each way the check misses a group, the groups listed in it:
  // the screen holds the three rows and these lines together.
  std::string no_slot, elsewhere, left_out;
  std::vector<std::pair<std::string, std::string>> faults;  // why, the groups that do not decode for it
  auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? " " : "; ") + item; };
  for (const DecodedGroup& g : decode_report(laid_out).groups) {
    const std::string_view form = g.form();
    // The identifier, the call sign and the word ICE have no slot of their own.
    if (form == "MiMiMjMj" || form == "D....D" || form == "A1bwnbnbnb" || form == "ICE") continue;
    const int own = slot_of_form(form);
    const int shown = shown_elsewhere(check.slots, g.group, own);
    const std::string as = shown == 0 ? "" : std::string(" as ") + kShipSlotNames[size_t(shown - 1)];
    if (!g.decodes()) {
      if (faults.empty() || faults.back().first != g.fault) faults.push_back({g.fault, {}});
      faults.back().second += (faults.back().second.empty() ? "" : " ") + g.group;
    } else if (own == 0) {
      add(no_slot, g.group + " (" + g.meaning + ")" + (as.empty() ? "" : " shown" + as));
    } else if (check.slots.slot(own) != g.group) {
      if (shown != 0)
        add(elsewhere, g.group + " (" + std::string(form) + ")" + as);
      else if (check.passed)
        add(left_out, g.group + " (" + std::string(form) + ")");
    }
  }
  std::vector<std::string> lines;
  if (!no_slot.empty()) lines.push_back(" No slot in the check:" + no_slot + ".");
  if (!elsewhere.empty()) lines.push_back(" In another group's slot:" + elsewhere + ".");
  if (!left_out.empty()) lines.push_back(" Left out by the check:" + left_out + ".");
  for (const auto& [why, groups] : faults)
    lines.push_back(fmt::format(" Group{} {} {} not decode: {}.", groups.find(' ') == std::string::npos ? "" : "s",
                                groups.empty() ? "(none)" : groups, groups.find(' ') == std::string::npos ? "does" : "do",
                                why));
  return lines;
}

ShipCheck decode_ship_report(std::string_view text, const ReportValues& report) {
  ShipCheck check{.text = std::string(text), .report = report};
  {
    ShipChecker checker(check.text, check.report, check.slots, check.work);
    check.passed = checker.run();
    check.groups = checker.groups();
  }
  return check;
}

ShipCheck check_ship_report(FileAccess& files, std::string_view text, const ReportValues& report,
                            std::string_view laid_out) {
  Console& c = files.console;
  ShipCheck check = decode_ship_report(text, report);
  if (!check.passed) {
    check.report.message_type() = 0;
    line(c, "Abort!  Error in reading BBXX report.");
  }
  std::vector<std::string> input;
  for (int g = 1; g <= check.groups; ++g)
    input.push_back(check.text.substr(size_t(kGroupLength * g - 1), kGroupLength));
  row(c, "Field", {kShipSlotNames.begin(), kShipSlotNames.end()});
  row(c, "Input", input);
  row(c, "Final", {check.slots.slots.begin(), check.slots.slots.end()});
  const std::vector<std::string> unknown = unknown_group_lines(check, laid_out);
  for (const std::string& l : unknown) {
    console_wrapped(c, l);
    if (&l == &unknown.back()) c.screen.new_line();
  }
  pause_for_dos_command(files);
  return check;
}

}  // namespace morb
