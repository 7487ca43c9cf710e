#include "reports/bathy_report.hpp"

#include <cstdlib>

#include "base/position.hpp"

namespace morb {

namespace {

constexpr int kPositionTextLength = 10;  // one decimal of a minute
constexpr int kLevelGroupsPerLine = 12;

bool given(int32_t value) { return value != MISSING_INT; }

// Depth in whole metres of a point held in tenths.
int32_t metres(int16_t tenths) { return round_half_away(tenths, 10); }

bool blank_wind(const ProfileMessage& p) { return p.slot(5) == kNoWindGroup; }
bool blank_air(const ProfileMessage& p) { return p.slot(6) == kNoAirTemperatureGroup; }
bool blank_bottom(const ProfileMessage& p) { return p.slot(9) == kNoBottomDepthGroup; }
bool blank_current(const ProfileMessage& p) { return p.slot(10) == kNoCurrentGroup; }

void code_header(const DropInfo& drop, const ReportValues& report, ProfileMessage& p) {
  const DropTime& t = drop.time;
  const auto& v = report.values;
  p.slot(1) = code_digits(t.day, 2) + code_digits(t.month + 1, 2) + code_digits(t.year % 10, 1);
  p.slot(2) = code_digits(t.hour, 2) + code_digits(t.minute, 2) + "/";

  const PositionWork position = drop_position(drop);
  p.slot(3) = code_digits(quadrant_of(position), 1) + code_digits(position.lat_degrees, 2) +
              code_digits(position.lat_whole_minutes, 2);
  p.slot(4) = code_digits(position.lon_degrees, 3) + code_digits(position.lon_whole_minutes, 2);

  p.slot(5) = given(v[kWindDirectionValue]) ? code_digits(v[kWindIndicatorValue], 1) +
                                                  code_digits(v[kWindDirectionValue], 2) +
                                                  code_digits(v[kWindSpeedValue], 2)
                                            : kNoWindGroup;
  const int32_t air = v[kAirTemperatureValue];
  p.slot(6) = given(air) ? (air < 0 ? "41" : "40") + code_digits(std::llabs(air), 3) : kNoAirTemperatureGroup;
  p.slot(7) = "88888";
  p.instrument_group = drop.new_equation != 0;
  p.slot(8) = p.instrument_group ? code_digits(v[kInstrumentValue], 2) + code_digits(v[kFallRateVariantValue], 1) +
                                        code_digits(v[kRecorderValue], 2)
                                  : "";
  p.slot(9) = given(v[kBottomDepthValue]) ? "1" + code_digits(v[kBottomDepthValue], 4) : kNoBottomDepthGroup;
  p.slot(10) = given(v[kCurrentMethodValue]) ? code_digits(int64_t(v[kCurrentMethodValue]) + 2, 1) +
                                                   code_digits(v[kCurrentDirectionValue], 2) +
                                                   code_digits(v[kCurrentSpeedValue], 2)
                                             : kNoCurrentGroup;
}

// Points that round to the same metre as the one before are dropped; the first
// of a pair takes the mean temperature of both. Each new hundred metres opens
// with its marker group 999hh.
void code_levels(const DropInfo& d, ProfileMessage& p) {
  const int n = std::min<int>(d.point_count, kMaxProfilePoints);
  int32_t last_hundred = 0;
  p.level_group_count = 0;
  auto append = [&](std::string group) { p.level_groups[size_t(p.level_group_count++)] = std::move(group); };
  for (int i = 0; i < n; ++i) {
    const int32_t depth = metres(d.point_depth[size_t(i)]);
    if (i > 0 && depth == metres(d.point_depth[size_t(i - 1)])) continue;
    int32_t temp = d.point_temp[size_t(i)];
    if (i + 1 < n && depth == metres(d.point_depth[size_t(i + 1)]))
      temp = round_half_away(int32_t(d.point_temp[size_t(i)]) + d.point_temp[size_t(i + 1)], 2);
    // Integer division truncates toward zero, as the hundreds and metres are
    // counted from the surface.
    if (depth / 100 != last_hundred) {
      last_hundred = depth / 100;
      append("999" + code_digits(last_hundred, 2));
    }
    int32_t tenths = round_half_away(temp, 10);
    // 50 is added to a negative temperature. A level of 0.0 at a whole hundred
    // metres (the surface included) would be 00000, the group that ends the
    // levels, here and ashore: it goes as minus zero, 00500, and is not lost.
    if (tenths < 0 || (tenths == 0 && depth % 100 == 0)) tenths = 500 - tenths;
    append(code_digits(depth % 100, 2) + code_digits(tenths, 3));
  }
}

}  // namespace

PositionWork drop_position(const DropInfo& drop) {
  PositionWork position;
  position.latitude = drop.latitude;
  position.longitude = drop.longitude;
  format_latitude(position, kPositionTextLength);
  format_longitude(position, kPositionTextLength);
  return position;
}

ProfileMessage code_bathy(const DropInfo& drop, const ReportValues& report) {
  ProfileMessage p;
  code_header(drop, report, p);
  code_levels(drop, p);
  return p;
}

Report bathy_report(const ProfileMessage& p, std::string_view call_sign) {
  Report report{"BATHY", kProfileSlot, {}};
  std::vector<MessageItem>& items = report.items;
  items.push_back({p.instrument_group ? "JJYY" : "JJXX"});
  // A wind group of indicator 4 (knots, anemometer) alone before 88888 reads
  // ashore as the air temperature 4snTTT when its direction begins 0 or 1: the
  // blank air temperature group follows it so that it reads as the wind.
  const bool wind_needs_air = !blank_wind(p) && p.slot(5)[0] == '4';
  for (int k = 1; k <= 7; ++k) {
    if ((k == 5 && blank_wind(p)) || (k == 6 && blank_air(p) && !wind_needs_air)) continue;
    items.push_back({p.slot(k)});
  }
  if (p.instrument_group) items.push_back({p.slot(8)});
  items.back().new_line_after = true;
  for (int i = 0; i < p.level_group_count; ++i) {
    const bool line_end = (i + 1) % kLevelGroupsPerLine == 0 || i + 1 == p.level_group_count;
    items.push_back({p.level_groups[size_t(i)], line_end});
  }
  if (!blank_bottom(p) || !blank_current(p)) {
    items.push_back({"66666"});
    if (!blank_bottom(p)) items.push_back({p.slot(9)});
    if (!blank_current(p)) items.push_back({p.slot(10)});
  }
  items.push_back({profile_call_sign(call_sign)});
  return report;
}

}  // namespace morb
