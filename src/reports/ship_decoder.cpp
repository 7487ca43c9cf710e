// FM 13 SHIP, sections 0 to 2 as a sea station reports them: the identification
// and position, the climatological groups 1 to 9 of section 1, and section 2
// (222Dsvs, sea temperature, waves, swell, icing, wet bulb, ICE). The groups of
// sections 3 and 5 (regional and national) are named, not decoded.
#include <fmt/format.h>

#include <cmath>

#include "reports/decoder_groups.hpp"

namespace morb::decoding {

namespace {

const CodeTable kPrecipitationIndicator = {{0, "in sections 1 and 3"},
                                           {1, "in section 1"},
                                           {2, "in section 3"},
                                           {3, "omitted, none fell"},
                                           {4, "omitted, not observed"}};
const CodeTable kStationOperation = {{1, "manned, weather group included"},
                                     {2, "manned, no significant weather"},
                                     {3, "manned, weather not observed"},
                                     {4, "automatic, weather group included"},
                                     {5, "automatic, no significant weather"},
                                     {6, "automatic, weather not observed"},
                                     {7, "automatic, weather group included"}};
const CodeTable kDigits = {{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}, {9, ""}};
const CodeTable kTendency = {{0, "increasing, then decreasing"}, {1, "increasing, then steady"},
                             {2, "increasing"},                  {3, "decreasing or steady, then increasing"},
                             {4, "steady"},                      {5, "decreasing, then increasing"},
                             {6, "decreasing, then steady"},     {7, "decreasing"},
                             {8, "steady or increasing, then decreasing"}};
const CodeTable kPrecipitationPeriod = {{1, "6 hours"},  {2, "12 hours"}, {3, "18 hours"},
                                        {4, "24 hours"}, {5, "1 hour"},   {6, "2 hours"},
                                        {7, "3 hours"},  {8, "9 hours"},  {9, "15 hours"}};
const CodeTable kShipDirection = {{0, "stationary"}, {1, "NE"}, {2, "E"}, {3, "SE"}, {4, "S"},
                                  {5, "SW"},         {6, "W"},  {7, "NW"}, {8, "N"}, {9, "unknown"}};
const CodeTable kShipSpeed = {{0, "0 knots"},     {1, "1-5 knots"},   {2, "6-10 knots"},  {3, "11-15 knots"},
                              {4, "16-20 knots"}, {5, "21-25 knots"}, {6, "26-30 knots"}, {7, "31-35 knots"},
                              {8, "36-40 knots"}, {9, "over 40 knots"}};
const CodeTable kSeaTemperatureMethod = {{0, "positive, intake"},       {1, "negative, intake"},
                                         {2, "positive, bucket"},       {3, "negative, bucket"},
                                         {4, "positive, hull contact"}, {5, "negative, hull contact"},
                                         {6, "positive, other"},        {7, "negative, other"}};
const CodeTable kIcingCause = {{1, "spray"}, {2, "fog"}, {3, "spray and fog"}, {4, "rain"}, {5, "spray and rain"}};
const CodeTable kIcingRate = {{0, "not building up"},
                              {1, "building up slowly"},
                              {2, "building up rapidly"},
                              {3, "melting or breaking up slowly"},
                              {4, "melting or breaking up rapidly"}};
const CodeTable kWetBulb = {{0, "positive or zero, measured"}, {1, "negative, measured"},
                            {2, "iced bulb, measured"},        {5, "positive or zero, computed"},
                            {6, "negative, computed"},         {7, "iced bulb, computed"}};
const CodeTable kSign = {{0, "positive or zero"}, {1, "negative"}};
const CodeTable kDewPointSign = {{0, "positive or zero"}, {1, "negative"}, {9, "relative humidity follows"}};

// Horizontal visibility VV (code table 4377) in kilometres; -1 for a figure
// the table does not use (51 to 55).
double visibility_km(int vv) {
  if (vv <= 50) return vv / 10.0;
  if (vv <= 55) return -1;
  if (vv <= 80) return vv - 50;
  if (vv <= 89) return 30 + (vv - 80) * 5;
  static const double ship[] = {0.0, 0.05, 0.2, 0.5, 1, 2, 4, 10, 20, 50};
  return ship[vv - 90];
}

// Signed temperature from a sign figure (0 positive, 1 negative) and tenths.
void signed_temperature(GroupDecoding& d, std::string_view name, bool negative) {
  if (d.failed()) return;
  const int t = d.digits(3, 3);
  if (t == -1) {
    d.add(DecodedValue{std::string(name), 0, true, 1, "degC", {}});
    return;
  }
  if (t < 0) {
    d.fail(fmt::format("{}: \"{}\" is neither digits nor solidi", name, d.part(3, 3)));
    return;
  }
  d.add(name, (negative ? -t : t) / 10.0, 1, "degC");
}

// PPPP in tenths of a hectopascal without the thousands figure.
void pressure(GroupDecoding& d, std::string_view name) {
  const int p = d.digits(2, 4);
  if (p == -1) {
    d.add(DecodedValue{std::string(name), 0, true, 1, "hPa", {}});
  } else if (p < 0) {
    d.fail("the pressure is neither digits nor solidi");
  } else {
    d.add(name, (p < 5000 ? p + 10000 : p) / 10.0, 1, "hPa");
  }
}

void wave(GroupDecoding& d, std::string_view what) {
  d.number(fmt::format("{} period", what), 2, 2, 0, 99, 1, 0, "s");
  d.number(fmt::format("{} height", what), 4, 2, 0, 99, 0.5, 1, "m");
}

DecodedGroup section1_group(const std::string& g) {
  const char indicator = g[0];
  switch (indicator) {
    case '1': {
      GroupDecoding d(g, "1snTTT, air temperature");
      d.code("sign", 2, 1, kSign, "code table 3845");
      signed_temperature(d, "air temperature", d.digits(2, 1) == 1);
      return d.done();
    }
    case '2': {
      GroupDecoding d(g, "2snTdTdTd, dew point");
      if (d.code("sign", 2, 1, kDewPointSign, "code table 3845") && d.digits(2, 1) == 9) {
        d = GroupDecoding(g, "29UUU, relative humidity");
        d.number("relative humidity", 3, 3, 0, 100, 1, 0, "%");
      } else {
        signed_temperature(d, "dew point", d.digits(2, 1) == 1);
      }
      return d.done();
    }
    case '3':
    case '4': {
      const bool station = indicator == '3';
      GroupDecoding d(g, station ? "3PoPoPoPo, station pressure" : "4PPPP, sea level pressure");
      pressure(d, station ? "station pressure" : "sea level pressure");
      return d.done();
    }
    case '5': {
      GroupDecoding d(g, "5appp, pressure tendency");
      d.code("characteristic", 2, 1, kTendency, "code table 0200");
      d.number("amount", 3, 3, 0, 999, 0.1, 1, "hPa");
      return d.done();
    }
    case '6': {
      GroupDecoding d(g, "6RRRtR, precipitation");
      const int rrr = d.digits(2, 3);
      if (rrr == 990)
        d.add("amount", 0, 1, "mm", "trace");
      else if (rrr > 990)
        d.add("amount", (rrr - 990) / 10.0, 1, "mm");
      else
        d.number("amount", 2, 3, 0, 989, 1, 0, "mm");
      d.code("period", 5, 1, kPrecipitationPeriod, "code table 4019");
      return d.done();
    }
    case '7': {
      GroupDecoding d(g, "7wwW1W2, present and past weather");
      d.number("present weather ww", 2, 2, 0, 99, 1, 0, "");
      d.code("past weather W1", 4, 1, kDigits, "code table 4561");
      d.code("past weather W2", 5, 1, kDigits, "code table 4561");
      return d.done();
    }
    case '8': {
      GroupDecoding d(g, "8NhCLCMCH, clouds");
      d.code("amount Nh", 2, 1, kDigits, "code table 2700");
      d.code("low CL", 3, 1, kDigits, "code table 0513");
      d.code("middle CM", 4, 1, kDigits, "code table 0515");
      d.code("high CH", 5, 1, kDigits, "code table 0509");
      return d.done();
    }
    case '9': {
      GroupDecoding d(g, "9GGgg, time of observation");
      d.number("hour", 2, 2, 0, 23, 1, 0, "UTC", true);
      d.number("minute", 4, 2, 0, 59, 1, 0, "", true);
      return d.done();
    }
    default:
      return faulty_group(g, "section 1 group", "its indicator is none of 1 to 9");
  }
}

DecodedGroup section2_group(const std::string& g) {
  switch (g[0]) {
    case '0': {
      GroupDecoding d(g, "0ssTwTwTw, sea surface temperature");
      d.code("sign and method", 2, 1, kSeaTemperatureMethod, "code table 3850");
      signed_temperature(d, "sea temperature", d.digits(2, 1) % 2 == 1);
      return d.done();
    }
    case '1': {
      GroupDecoding d(g, "1PwaPwaHwaHwa, instrumental waves");
      wave(d, "wave");
      return d.done();
    }
    case '2': {
      GroupDecoding d(g, "2PwPwHwHw, wind waves");
      wave(d, "wind wave");
      return d.done();
    }
    case '3': {
      GroupDecoding d(g, "3dw1dw1dw2dw2, swell directions");
      decode_direction(d, "first swell direction", 2, "confused sea");
      decode_direction(d, "second swell direction", 4, "confused sea");
      return d.done();
    }
    case '4':
    case '5': {
      const bool first = g[0] == '4';
      GroupDecoding d(g, first ? "4Pw1Pw1Hw1Hw1, first swell" : "5Pw2Pw2Hw2Hw2, second swell");
      wave(d, first ? "first swell" : "second swell");
      return d.done();
    }
    case '6': {
      GroupDecoding d(g, "6IsEsEsRs, ice accretion");
      d.code("cause", 2, 1, kIcingCause, "code table 1751");
      d.number("thickness", 3, 2, 0, 99, 1, 0, "cm");
      d.code("rate", 5, 1, kIcingRate, "code table 3551");
      return d.done();
    }
    case '7': {
      GroupDecoding d(g, "70HwaHwaHwa, wave height");
      if (g[1] != '0') d.fail("the group 7 of section 2 begins 70");
      d.number("wave height", 3, 3, 0, 999, 0.1, 1, "m");
      return d.done();
    }
    case '8': {
      GroupDecoding d(g, "8swTbTbTb, wet-bulb temperature");
      d.code("sign and kind", 2, 1, kWetBulb, "code table 3855");
      const int sw = d.digits(2, 1);
      signed_temperature(d, "wet-bulb temperature", sw == 1 || sw == 6 || sw == 2 || sw == 7);
      return d.done();
    }
    default:
      return faulty_group(g, "section 2 group", "its indicator is none of 0 to 8");
  }
}

// The groups of a section in the order of their indicators: each one greater
// than the one before. A group whose indicator is in order but greater than that
// of the next group, itself in order, is out of place (a slip in the indicator
// figure): it is named, and the reading goes on after it.
void ordered_groups(Groups& groups, DecodedReport& report, char lowest, char highest,
                    DecodedGroup (*decode)(const std::string&), std::string_view section) {
  char last = char(lowest - 1);
  auto in_order = [&](const std::string& g) {
    return is_coded_group(g) && g[0] >= lowest && g[0] <= highest && g[0] > last;
  };
  while (!groups.done()) {
    const std::string& g = groups.peek();
    if (g == "222" || g == "333" || g == "555" || g.starts_with("222") || g == "ICE") return;
    const std::string& next = groups.peek(1);
    if (in_order(g) && in_order(next) && next[0] < g[0] && next != "222" && !next.starts_with("222")) {
      report.groups.push_back(faulty_group(groups.take(), fmt::format("{} group", section),
                                           fmt::format("out of place: a group {} comes after it", next[0])));
      continue;
    }
    if (!in_order(g)) {
      report.groups.push_back(faulty_group(
          groups.take(), fmt::format("{} group", section),
          is_coded_group(g) ? fmt::format("its indicator {} is out of order or not one of the section", g[0])
                            : "not a coded group (five digits or solidi)"));
      continue;
    }
    last = g[0];
    report.groups.push_back(decode(groups.take()));
  }
}

void ice_groups(Groups& groups, DecodedReport& report) {
  report.groups.push_back(noted_group(groups.take(), "ICE, ice follows", "sea ice and ice of land origin"));
  if (groups.done()) {
    report.groups.push_back(faulty_group("", "ciSibiDizi, ice", "ICE is not followed by the ice group or text"));
    return;
  }
  if (is_coded_group(groups.peek())) {
    GroupDecoding d(groups.take(), "ciSibiDizi, ice");
    d.code("concentration ci", 1, 1, kDigits, "code table 0639");
    d.code("stage Si", 2, 1, kDigits, "code table 3739");
    d.code("land ice bi", 3, 1, kDigits, "code table 0439");
    d.code("bearing Di", 4, 1, kDigits, "code table 0739");
    d.code("situation zi", 5, 1, kDigits, "code table 5239");
    report.groups.push_back(d.done());
    return;
  }
  while (!groups.done() && groups.peek() != "333" && groups.peek() != "555")
    report.groups.push_back(noted_group(groups.take(), "ice in plain language", "text"));
}

}  // namespace

void decode_ship(Groups& groups, DecodedReport& report) {
  auto& out = report.groups;
  const std::string sign = groups.take();
  if (is_call_sign(sign))
    out.push_back(noted_group(sign, "D....D, call sign", sign));
  else if (is_coded_group(sign) && sign.find('/') == std::string::npos && sign[0] >= '1' && sign[0] <= '7')
    // A buoy or other automatic sea station: WMO region A1 (1 to 7), sub-area and number.
    out.push_back(noted_group(sign, "A1bwnbnbnb, buoy identifier", fmt::format("region {}", sign[0])));
  else
    out.push_back(faulty_group(sign, "D....D, call sign",
                              "a call sign is letters and digits, with a letter, or a buoy's five digits"));

  GroupDecoding time(groups.take(), "YYGGiw, day, hour, wind indicator");
  time.number("day", 1, 2, 1, 31, 1, 0, "", true);
  time.number("hour", 3, 2, 0, 23, 1, 0, "UTC", true);
  time.code("wind indicator iw", 5, 1, kWindIndicatorTable, "code table 1855", true);
  const std::string unit = time.failed() ? "" : wind_unit(time.digits(5, 1));
  out.push_back(time.done());

  GroupDecoding lat(groups.take(), "99LaLaLa, latitude");
  if (!lat.failed() && !lat.text().starts_with("99")) lat.fail("the latitude group begins 99");
  if (lat.number("latitude", 3, 3, 0, 900, 0.1, 1, "deg", true)) lat.note("north or south by Qc");
  out.push_back(lat.done());

  GroupDecoding lon(groups.take(), "QcLoLoLoLo, quadrant, longitude");
  lon.code("quadrant Qc", 1, 1, kQuadrantTable, "code table 3333", true);
  const int q = lon.digits(1, 1);
  const int longitude = lon.check("longitude", 2, 4, 0, 1800, true);
  if (!lon.failed()) lon.add("longitude", longitude_sign(q) * longitude / 10.0, 1, "deg");
  out.push_back(lon.done());

  GroupDecoding ix(groups.take(), "iRiXhVV, precipitation and weather indicators, cloud base, visibility");
  ix.code("precipitation indicator iR", 1, 1, kPrecipitationIndicator, "code table 1819", true);
  ix.code("weather indicator iX", 2, 1, kStationOperation, "code table 1860", true);
  ix.code("cloud base h", 3, 1, kDigits, "code table 1600");
  const int vv = ix.digits(4, 2);
  if (!ix.failed() && vv >= 0 && visibility_km(vv) < 0) ix.fail(fmt::format("visibility VV {} is not used in code table 4377", vv));
  if (!ix.failed() && vv >= 0)
    ix.add("visibility", visibility_km(vv), vv <= 50 || vv >= 90 ? 2 : 0, "km");
  else if (!ix.failed())
    ix.number("visibility", 4, 2, 0, 99, 1, 0, "km");
  out.push_back(ix.done());

  GroupDecoding wind(groups.take(), "Nddff, cloud cover, wind");
  wind.code("total cloud cover N", 1, 1, kDigits, "code table 2700");
  decode_wind(wind, unit);
  const bool more_speed = !wind.failed() && wind.digits(4, 2) == 99;
  out.push_back(wind.done());
  if (more_speed) {
    GroupDecoding fff(groups.take(), "00fff, wind speed of 99 units or more");
    if (!fff.failed() && !fff.text().starts_with("00")) fff.fail("the group after a speed 99 begins 00");
    fff.number("wind speed", 3, 3, 99, 999, 1, 0, unit);
    out.push_back(fff.done());
  }

  ordered_groups(groups, report, '1', '9', section1_group, "section 1");
  if (!groups.done() && groups.peek().starts_with("222")) {
    GroupDecoding movement(groups.take(), "222Dsvs, section 2, ship's course and speed");
    if (!movement.failed() && !movement.text().starts_with("222")) movement.fail("section 2 begins 222");
    movement.code("course Ds", 4, 1, kShipDirection, "code table 0700");
    movement.code("speed vs", 5, 1, kShipSpeed, "code table 4451");
    out.push_back(movement.done());
    ordered_groups(groups, report, '0', '8', section2_group, "section 2");
    if (groups.peek() == "ICE") ice_groups(groups, report);
  }
  // Regional and national sections: named, not decoded here.
  char section = 0;
  while (!groups.done()) {
    const std::string g = groups.take();
    if (g == "333" || g == "555") section = g[0];
    if (section == 0)
      out.push_back(faulty_group(g, "group after sections 1 and 2", "not a group of sections 1 or 2 in its place"));
    else
      out.push_back(faulty_group(g, fmt::format("section {} group", section),
                                 "section 3 (regional) and 5 (national) groups are not decoded here"));
  }
}

}  // namespace morb::decoding
