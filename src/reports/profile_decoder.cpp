// FM 63 BATHY (JJXX, and JJYY with its instrument group) and FM 64 TESAC (KKXX):
// section 1 (date, time, position in degrees and minutes, the optional wind and
// air temperature), the profile of section 2, the current profile of TESAC's
// section 3, the bottom depth and surface current, and the call sign.
#include <fmt/format.h>

#include "reports/decoder_groups.hpp"

namespace morb::decoding {

namespace {

const CodeTable kDigitization = {{7, "values at selected depths"}, {8, "values at significant depths"}};
const CodeTable kSalinityMethod = {{0, "no salinity measured"},
                                   {1, "in situ sensor, better than 0.02"},
                                   {2, "in situ sensor, less accurate than 0.02"},
                                   {3, "sample analysis"}};
const CodeTable kCurrentDuration = {{1, "1 hour or less"},  {2, "1 to 2 hours"},   {3, "2 to 4 hours"},
                                    {4, "4 to 8 hours"},    {5, "8 to 12 hours"},  {6, "12 to 18 hours"},
                                    {7, "18 to 24 hours"},  {9, "drift method not used"}};
const CodeTable kFigures = {{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}, {9, ""}};
const CodeTable kSign = {{0, "positive or zero"}, {1, "negative"}};

// Some entries of code table 1770 (instrument, fall-rate equation) and 4770
// (recorder); other figures decode as figures.
const CodeTable kInstruments = {{1, "Sippican T-4"},      {2, "Sippican T-4, new equation"},
                                {11, "Sippican T-5"},     {21, "Sippican Fast Deep"},
                                {31, "Sippican T-6"},     {32, "Sippican T-6, new equation"},
                                {41, "Sippican T-7"},     {42, "Sippican T-7, new equation"},
                                {51, "Sippican Deep Blue"}, {52, "Sippican Deep Blue, new equation"},
                                {61, "Sippican T-10"},    {71, "Sippican T-11"}};
const CodeTable kRecorders = {{1, "Sippican strip chart"}, {2, "Sippican MK2A/SSQ-61"}, {3, "Sippican MK-9"},
                              {4, "Sippican AN/BHQ-7/MK8"}, {5, "Sippican MK-12"},       {6, "Sippican MK-21"},
                              {7, "Sippican MK-8 linear"}};

const char* table_meaning(CodeTable table, int code) {
  for (const CodeEntry& e : table)
    if (e.code == code) return e.meaning;
  return "";
}

bool leap_possible(int year_digit) { return year_digit % 2 == 0; }

void date_group(Groups& groups, DecodedReport& report) {
  GroupDecoding d(groups.take(), "YYMMJ, day, month, year digit");
  d.number("day", 1, 2, 1, 31, 1, 0, "", true);
  d.number("month", 3, 2, 1, 12, 1, 0, "", true);
  d.number("year digit", 5, 1, 0, 9, 1, 0, "", true);
  if (!d.failed()) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int day = d.digits(1, 2), month = d.digits(3, 2), j = d.digits(5, 1);
    if (day > days[month - 1] || (month == 2 && day == 29 && !leap_possible(j)))
      d.fail(fmt::format("month {:02d} has no day {:02d} in a year ending in {}", month, day, j));
  }
  report.groups.push_back(d.done());

  GroupDecoding t(groups.take(), "GGgg/, time");
  t.number("hour", 1, 2, 0, 23, 1, 0, "UTC", true);
  t.number("minute", 3, 2, 0, 59, 1, 0, "", true);
  if (!t.failed() && t.text()[4] != '/') t.fail("the time group ends with a solidus");
  report.groups.push_back(t.done());
}

// Degrees (digits) and minutes of a coordinate group from first; within limit
// degrees. The signed value goes into the group as name.
void coordinate(GroupDecoding& d, std::string_view name, int first, int degree_digits, int limit, int sign) {
  const int degrees = d.check("degrees", first, degree_digits, 0, limit, true);
  const int minutes = d.check("minutes", first + degree_digits, 2, 0, 59, true);
  if (d.failed()) return;
  if (degrees == limit && minutes > 0) {
    d.fail(fmt::format("{} beyond {} degrees", name, limit));
    return;
  }
  d.add(name, sign * (degrees + minutes / 60.0), 4, "deg");
}

void position_groups(Groups& groups, DecodedReport& report) {
  GroupDecoding lat(groups.take(), "QcLaLaLaLa, quadrant, latitude");
  lat.code("quadrant Qc", 1, 1, kQuadrantTable, "code table 3333", true);
  const int q = lat.failed() ? 1 : lat.digits(1, 1);
  coordinate(lat, "latitude", 2, 2, 90, latitude_sign(q));
  report.groups.push_back(lat.done());
  GroupDecoding lon(groups.take(), "LoLoLoLoLo, longitude");
  coordinate(lon, "longitude", 1, 3, 180, longitude_sign(q));
  report.groups.push_back(lon.done());
}

DecodedGroup wind_group(const std::string& g) {
  GroupDecoding d(g, "iuddff, wind");
  d.code("wind indicator iu", 1, 1, kWindIndicatorTable, "code table 1855", true);
  decode_wind(d, d.failed() ? "" : wind_unit(d.digits(1, 1)));
  return d.done();
}

DecodedGroup air_group(const std::string& g) {
  GroupDecoding d(g, "4snTTT, air temperature");
  d.code("sign", 2, 1, kSign, "code table 3845");
  const int t = d.digits(3, 3);
  if (t == -1)
    d.add(DecodedValue{"air temperature", 0, true, 1, "degC", {}});
  else
    d.number("air temperature", 3, 3, 0, 999, d.digits(2, 1) == 1 ? -0.1 : 0.1, 1, "degC");
  if (!d.failed() && t >= 0 && d.digits(2, 1) == -1) d.fail("a temperature without its sign");
  return d.done();
}

// The optional wind and air temperature groups before the section 2 indicator
// (which begins 888). Two groups are the wind and the air temperature; a single
// group beginning 4 is the air temperature when its second figure is a sign (0
// or 1, or a solidus), the wind (iu 4) when it is the first of a direction.
void weather_groups(Groups& groups, DecodedReport& report) {
  auto section2 = [&](size_t ahead) { return groups.peek(ahead).starts_with("888"); };
  if (section2(0) || groups.done()) return;
  const std::string& g = groups.peek();
  if (section2(1) && g[0] == '4' && (g[1] == '0' || g[1] == '1' || g[1] == '/')) {
    report.groups.push_back(air_group(groups.take()));
    return;
  }
  report.groups.push_back(wind_group(groups.take()));
  if (!section2(0) && !groups.done() && groups.peek()[0] == '4') report.groups.push_back(air_group(groups.take()));
}

void instrument_group(Groups& groups, DecodedReport& report) {
  GroupDecoding d(groups.take(), "IXIXIXXRXR, instrument and recorder");
  if (d.number("instrument type", 1, 3, 0, 999, 1, 0, "", true)) d.note(table_meaning(kInstruments, d.digits(1, 3)));
  if (d.number("recorder type", 4, 2, 0, 99, 1, 0, "", true)) d.note(table_meaning(kRecorders, d.digits(4, 2)));
  report.groups.push_back(d.done());
}

// A group of the profile: coded (a call sign has letters).
bool profile_group(const Groups& groups) { return !groups.done() && is_coded_group(groups.peek()); }

void bathy_levels(Groups& groups, DecodedReport& report) {
  int hundreds = 0;
  int last_depth = -1;
  // 00000 ends the levels when it is the last group of section 2 after one or
  // more levels (the deepest is the bottom); elsewhere it is a level at 0.0 degC.
  auto bottom_mark = [&] {
    return last_depth >= 0 && groups.peek() == "00000" && (groups.peek(1) == "66666" || !is_coded_group(groups.peek(1)));
  };
  while (profile_group(groups) && groups.peek() != "66666" && !bottom_mark()) {
    const std::string g = groups.take();
    if (g.starts_with("999")) {
      GroupDecoding d(g, "999zz, hundreds of metres");
      d.number("hundreds of metres", 4, 2, 1, 99, 1, 0, "", true);
      if (!d.failed() && d.digits(4, 2) <= hundreds)
        d.fail(fmt::format("{} hundred metres is not below the {} before", d.digits(4, 2), hundreds));
      if (!d.failed()) hundreds = d.digits(4, 2);
      report.groups.push_back(d.done());
      continue;
    }
    GroupDecoding d(g, "zzTTT, depth and temperature");
    const int metres = d.check("metres", 1, 2, 0, 99, true);
    const int t = d.digits(3, 3);
    if (!d.failed()) {
      const int depth = hundreds * 100 + metres;
      if (depth <= last_depth) d.fail(fmt::format("depth {} m is not below the level before ({} m)", depth, last_depth));
      last_depth = depth;
      d.add("depth", depth, 0, "m");
    }
    if (t == -1)
      d.add(DecodedValue{"temperature", 0, true, 1, "degC", {}});
    else if (!d.failed() && t >= 0)
      d.add("temperature", (t >= 500 ? -(t - 500) : t) / 10.0, 1, "degC");
    else
      d.fail("the temperature is neither digits nor solidi");
    report.groups.push_back(d.done());
  }
}

// Hundredths with the sign of TESAC: 50 added to a negative temperature.
void hundredths(GroupDecoding& d, std::string_view name, std::string_view unit, bool signed_value) {
  const int v = d.digits(2, 4);
  if (v == -1) {
    d.add(DecodedValue{std::string(name), 0, true, 2, std::string(unit), {}});
  } else if (v < 0) {
    d.fail(fmt::format("{} is neither digits nor solidi", name));
  } else {
    d.add(name, (signed_value && v >= 5000 ? -(v - 5000) : v) / 100.0, 2, unit);
  }
}

// One depth group 2zzzz, strictly below the one before.
DecodedGroup depth_group(const std::string& g, int& last_depth) {
  GroupDecoding d(g, "2zzzz, depth");
  d.number("depth", 2, 4, 0, 9999, 1, 0, "m", true);
  if (!d.failed()) {
    if (d.digits(2, 4) <= last_depth)
      d.fail(fmt::format("depth {} m is not below the level before ({} m)", d.digits(2, 4), last_depth));
    last_depth = d.digits(2, 4);
  }
  return d.done();
}

void tesac_levels(Groups& groups, DecodedReport& report, bool salinity_measured) {
  int last_depth = -1;
  while (profile_group(groups) && groups.peek()[0] == '2') {
    report.groups.push_back(depth_group(groups.take(), last_depth));
    const size_t depth = report.groups.size() - 1;
    bool any = false;
    if (profile_group(groups) && groups.peek()[0] == '3') {
      GroupDecoding t(groups.take(), "3TTTT, temperature");
      hundredths(t, "temperature", "degC", true);
      report.groups.push_back(t.done());
      any = true;
    }
    if (profile_group(groups) && groups.peek()[0] == '4') {
      GroupDecoding s(groups.take(), "4SSSS, salinity");
      hundredths(s, "salinity", "", false);
      if (!salinity_measured && s.digits(2, 4) >= 0) s.fail("k2 0 says no salinity was measured");
      report.groups.push_back(s.done());
      any = true;
    }
    if (!any && report.groups[depth].decodes())
      report.groups[depth].fault = "a depth without its temperature or salinity";
  }
}

void current_section(Groups& groups, DecodedReport& report) {
  GroupDecoding head(groups.take(), "66k6k4k3, current section");
  head.code("k6, ship's motion removed", 3, 1, kFigures, "code table 2267", true);
  head.code("k4, method of measurement", 4, 1, kFigures, "code table 2265", true);
  head.code("k3, duration of measurement", 5, 1, kCurrentDuration, "code table 2264", true);
  report.groups.push_back(head.done());
  int last_depth = -1;
  while (profile_group(groups) && groups.peek()[0] == '2') {
    report.groups.push_back(depth_group(groups.take(), last_depth));
    GroupDecoding c(groups.take(), "dddccc, current");
    decode_direction(c, "current direction", 1, "variable");
    c.number("current speed", 3, 3, 0, 999, 1, 0, "cm/s");
    report.groups.push_back(c.done());
  }
}

void bottom_depth(Groups& groups, DecodedReport& report) {
  if (!profile_group(groups) || groups.peek()[0] != '1') return;
  GroupDecoding d(groups.take(), "1ZdZdZdZd, total water depth");
  d.number("bottom depth", 2, 4, 0, 9999, 1, 0, "m");
  report.groups.push_back(d.done());
}

void surface_current(Groups& groups, DecodedReport& report) {
  if (!profile_group(groups)) return;
  GroupDecoding d(groups.take(), "k5DcDcVcVc, surface current");
  d.code("k5, method of measurement", 1, 1, kFigures, "code table 2265");
  decode_direction(d, "current direction", 2, "variable");
  d.number("current speed", 4, 2, 0, 99, 0.1, 1, "kt");
  report.groups.push_back(d.done());
}

void call_sign(Groups& groups, DecodedReport& report) {
  if (groups.done()) {
    report.groups.push_back(faulty_group("", "D....D, call sign", "the report ends without its call sign"));
    return;
  }
  const std::string sign = groups.take();
  if (is_call_sign(sign))
    report.groups.push_back(noted_group(sign, "D....D, call sign", sign));
  else
    report.groups.push_back(faulty_group(sign, "D....D, call sign", "not a group of the report in its place"));
  while (!groups.done())
    report.groups.push_back(faulty_group(groups.take(), "after the call sign", "the call sign ends the report"));
}

}  // namespace

void decode_profile(Groups& groups, std::string_view identifier, DecodedReport& report) {
  const bool bathy = identifier[0] == 'J';
  date_group(groups, report);
  position_groups(groups, report);
  weather_groups(groups, report);

  GroupDecoding section(groups.take(), bathy ? "8888k1, section 2" : "888k1k2, section 2");
  if (!section.failed() && !section.text().starts_with(bathy ? "8888" : "888"))
    section.fail(bathy ? "section 2 begins 8888" : "section 2 begins 888");
  section.code("k1, digitization", bathy ? 5 : 4, 1, kDigitization, "code table 2262", true);
  if (!bathy) section.code("k2, salinity method", 5, 1, kSalinityMethod, "code table 2263", true);
  const bool salinity = !bathy && section.digits(5, 1) > 0;
  const bool section_ok = !section.failed();
  report.groups.push_back(section.done());
  if (!section_ok) {
    // Without its section indicator the rest can not be placed.
    while (!groups.done())
      report.groups.push_back(faulty_group(groups.take(), "after a broken section 2 indicator", "not read"));
    return;
  }
  if (identifier == "JJYY") instrument_group(groups, report);
  const size_t before_levels = report.groups.size();
  bathy ? bathy_levels(groups, report) : tesac_levels(groups, report, salinity);
  if (report.groups.size() > before_levels && profile_group(groups) && groups.peek() == "00000")
    report.groups.push_back(noted_group(groups.take(), "00000, bottom", "the deepest level is the bottom"));
  if (bathy && profile_group(groups) && groups.peek() == "66666") {
    report.groups.push_back(noted_group(groups.take(), "66666, section 3", "bottom depth and surface current"));
    bottom_depth(groups, report);
    surface_current(groups, report);
  }
  if (!bathy && profile_group(groups) && groups.peek().starts_with("66")) current_section(groups, report);
  if (!bathy && profile_group(groups) && groups.peek() == "55555") {
    report.groups.push_back(noted_group(groups.take(), "55555, section 4", "total water depth"));
    bottom_depth(groups, report);
  }
  call_sign(groups, report);
}

}  // namespace morb::decoding
