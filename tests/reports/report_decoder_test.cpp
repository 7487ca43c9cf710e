#include "reports/report_decoder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reports/bathy_report.hpp"
#include "reports/tesac_report.hpp"

namespace morb {
namespace {

// The group whose meaning begins with prefix, the n-th such (0 the first).
const DecodedGroup* group_of(const DecodedReport& r, std::string_view prefix, int n = 0) {
  for (const DecodedGroup& g : r.groups)
    if (g.meaning.starts_with(prefix) && n-- == 0) return &g;
  return nullptr;
}

struct Expected {
  std::string meaning;  // prefix of the group's meaning
  int nth;
  std::string name;
  double number;
};

struct Example {
  const char* name;
  const char* text;
  const char* form;
  std::vector<Expected> values;
};

// Reports written by hand from the code forms, each value decoded by hand.
const Example kExamples[] = {
    {"ship_sections_0_to_2",
     "BBXX WXYZ1 21064 99523 71203 41496 72325 11021 21034 39885 40026 57012 60051 70262 85362 "
     "22254 03011 20302 33203 41104 51202 61032 70015 85004 ICE 34201",
     "FM 13 SHIP",
     {{"YYGGiw", 0, "day", 21},
      {"YYGGiw", 0, "hour", 6},
      {"YYGGiw", 0, "wind indicator iw", 4},
      {"99LaLaLa", 0, "latitude", 52.3},
      {"QcLoLoLoLo", 0, "longitude", -120.3},
      {"iRiXhVV", 0, "visibility", 4},  // VV 96: 4 km (the ships' figures 90 to 99)
      {"Nddff", 0, "total cloud cover N", 7},
      {"Nddff", 0, "wind direction", 230},
      {"Nddff", 0, "wind speed", 25},
      {"1snTTT", 0, "air temperature", -2.1},
      {"2snTdTdTd", 0, "dew point", -3.4},
      {"3PoPoPoPo", 0, "station pressure", 988.5},
      {"4PPPP", 0, "sea level pressure", 1002.6},
      {"5appp", 0, "characteristic", 7},
      {"5appp", 0, "amount", 1.2},
      {"6RRRtR", 0, "amount", 5},
      {"6RRRtR", 0, "period", 1},
      {"7wwW1W2", 0, "present weather ww", 2},
      {"8NhCLCMCH", 0, "high CH", 2},
      {"222Dsvs", 0, "course Ds", 5},
      {"222Dsvs", 0, "speed vs", 4},
      {"0ssTwTwTw", 0, "sea temperature", -1.1},  // ss 3: negative, bucket
      {"2PwPwHwHw", 0, "wind wave period", 3},
      {"2PwPwHwHw", 0, "wind wave height", 1},  // 02 half metres
      {"3dw1dw1dw2dw2", 0, "first swell direction", 320},
      {"3dw1dw1dw2dw2", 0, "second swell direction", 30},
      {"4Pw1Pw1Hw1Hw1", 0, "first swell period", 11},
      {"4Pw1Pw1Hw1Hw1", 0, "first swell height", 2},
      {"5Pw2Pw2Hw2Hw2", 0, "second swell height", 1},
      {"6IsEsEsRs", 0, "thickness", 3},
      {"6IsEsEsRs", 0, "rate", 2},
      {"70HwaHwaHwa", 0, "wave height", 1.5},
      {"8swTbTbTb", 0, "wet-bulb temperature", 0.4},  // sw 5: positive, computed
      {"ciSibiDizi", 0, "stage Si", 4}}},
    {"ship_speed_over_99_and_humidity",
     "BBXX SHIP9 01001 99000 10000 42690 00399 00105 29085 40111",
     "FM 13 SHIP",
     {{"QcLoLoLoLo", 0, "longitude", 0},
      {"iRiXhVV", 0, "visibility", 0},  // VV 90: under 50 m
      {"Nddff", 0, "wind direction", 30},
      {"00fff", 0, "wind speed", 105},
      {"29UUU", 0, "relative humidity", 85},
      {"4PPPP", 0, "sea level pressure", 1011.1}}},
    {"bathy_jjyy_two_hundreds",
     "JJYY 28025 2359/ 50001 17959 00520 88888 05201 00285 50203 99901 20126 99902 05552 66666 13800 21505 "
     "ABCD1",
     "FM 63 BATHY",
     {{"YYMMJ", 0, "day", 28},
      {"YYMMJ", 0, "month", 2},
      {"YYMMJ", 0, "year digit", 5},
      {"GGgg/", 0, "hour", 23},
      {"GGgg/", 0, "minute", 59},
      {"QcLaLaLaLa", 0, "latitude", -(0 + 1 / 60.0)},
      {"LoLoLoLoLo", 0, "longitude", -(179 + 59 / 60.0)},
      {"iuddff", 0, "wind speed", 20},
      {"iuddff", 0, "wind direction", 50},
      {"IXIXIXXRXR", 0, "instrument type", 52},
      {"IXIXIXXRXR", 0, "recorder type", 1},
      {"zzTTT", 0, "temperature", 28.5},
      {"zzTTT", 1, "depth", 50},
      {"zzTTT", 1, "temperature", 20.3},
      {"zzTTT", 2, "depth", 120},
      {"zzTTT", 2, "temperature", 12.6},
      {"zzTTT", 3, "depth", 205},
      {"zzTTT", 3, "temperature", -5.2},  // 552: 50 added to a negative temperature
      {"1ZdZdZdZd", 0, "bottom depth", 3800},
      {"k5DcDcVcVc", 0, "current direction", 150},
      {"k5DcDcVcVc", 0, "current speed", 0.5}}},
    {"bathy_jjxx_air_only",
     "JJXX 01129 0000/ 70000 00000 41002 88887 00013 10505 SHIPX",
     "FM 63 BATHY",
     {{"YYMMJ", 0, "month", 12},
      {"QcLaLaLaLa", 0, "latitude", 0},
      {"4snTTT", 0, "air temperature", -0.2},
      {"8888k1", 0, "k1, digitization", 7},
      {"zzTTT", 0, "temperature", 1.3},
      {"zzTTT", 1, "depth", 10},
      {"zzTTT", 1, "temperature", -0.5}}},
    {"tesac_temperature_salinity",
     "KKXX 15064 0830/ 33345 00720 30512 88871 20000 32845 43512 20050 35123 4//// 20100 3//// 43490 "
     "55555 14500 VRBC3",
     "FM 64 TESAC",
     {{"QcLaLaLaLa", 0, "latitude", -(33 + 45 / 60.0)},
      {"LoLoLoLoLo", 0, "longitude", 7 + 20 / 60.0},
      {"iuddff", 0, "wind indicator iu", 3},
      {"iuddff", 0, "wind speed", 12},
      {"888k1k2", 0, "k2, salinity method", 1},
      {"2zzzz", 1, "depth", 50},
      {"3TTTT", 0, "temperature", 28.45},
      {"3TTTT", 1, "temperature", -1.23},
      {"4SSSS", 0, "salinity", 35.12},
      {"4SSSS", 2, "salinity", 34.90},
      {"1ZdZdZdZd", 0, "bottom depth", 4500}}},
    {"tesac_current_profile",
     "KKXX 31127 1200/ 71000 18000 88870 66019 20000 09050 20010 12045 CURR1",
     "FM 64 TESAC",
     {{"LoLoLoLoLo", 0, "longitude", -180},
      {"66k6k4k3", 0, "k3, duration of measurement", 9},
      {"2zzzz", 1, "depth", 10},
      {"dddccc", 0, "current direction", 90},
      {"dddccc", 0, "current speed", 50},
      {"dddccc", 1, "current direction", 120},
      {"dddccc", 1, "current speed", 45}}},
};

class DecoderExamples : public testing::TestWithParam<Example> {};

TEST_P(DecoderExamples, EveryGroupDecodesToItsHandDecodedValue) {
  const Example& e = GetParam();
  const DecodedReport r = decode_report(e.text);
  EXPECT_EQ(r.form, e.form);
  const DecodedGroup* fault = r.first_fault();
  EXPECT_EQ(fault, nullptr) << decoded_line(*fault);
  for (const Expected& x : e.values) {
    const DecodedGroup* g = group_of(r, x.meaning, x.nth);
    ASSERT_NE(g, nullptr) << x.meaning << " #" << x.nth;
    const DecodedValue* v = g->value(x.name);
    ASSERT_NE(v, nullptr) << decoded_line(*g) << " has no " << x.name;
    EXPECT_NEAR(v->number, x.number, 1e-9) << decoded_line(*g);
  }
}

INSTANTIATE_TEST_SUITE_P(HandDecoded, DecoderExamples, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

struct Fault {
  const char* name;
  const char* text;
  const char* group;   // the first group that does not decode
  const char* reason;  // part of why
};

const Fault kFaults[] = {
    {"tendency_9", "BBXX ABC 01004 99100 11000 41598 31012 59012", "59012", "code table 0200"},
    {"slip_in_5appp", "BBXX ABC 01004 99100 11000 41598 31012 40123 88045 70222 81234", "88045", "out of place"},
    {"wind_indicator_2", "BBXX ABC 01002 99100 11000 41598 31012", "01002", "code table 1855"},
    {"quadrant_2", "BBXX ABC 01004 99100 21000 41598 31012", "21000", "code table 3333"},
    {"visibility_52", "BBXX ABC 01004 99100 11000 41552 31012", "41552", "4377"},
    {"latitude_over_90", "BBXX ABC 01004 99901 11000 41598 31012", "99901", "outside"},
    {"wet_bulb_sign_3", "BBXX ABC 01004 99100 11000 41598 31012 22200 83123", "83123", "code table 3855"},
    {"section_3_not_decoded", "BBXX ABC 01004 99100 11000 41598 31012 333 10123", "333", "not decoded"},
    {"calm_with_speed", "BBXX ABC 01004 99100 11000 41598 30012", "30012", "calm"},
    {"bathy_30_february", "JJXX 30025 1200/ 10000 00000 88888 00100 ABC", "30025", "no day 30"},
    {"bathy_29_february_odd_year", "JJXX 29025 1200/ 10000 00000 88888 00100 ABC", "29025", "no day 29"},
    {"bathy_minutes_60", "JJXX 01015 1200/ 11060 00000 88888 00100 ABC", "11060", "outside"},
    {"bathy_longitude_past_180", "JJXX 01015 1200/ 11000 18001 88888 00100 ABC", "18001", "beyond 180"},
    {"bathy_depth_going_up", "JJXX 01015 1200/ 11000 00000 88888 00100 50100 40100 ABC", "40100", "not below"},
    {"bathy_k1_5", "JJXX 01015 1200/ 11000 00000 88885 00100 ABC", "88885", "code table 2262"},
    {"bathy_no_call_sign", "JJXX 01015 1200/ 11000 00000 88888 00100", "", "without its call sign"},
    {"tesac_k2_4", "KKXX 01015 1200/ 11000 00000 88874 20000 31234 ABC", "88874", "code table 2263"},
    {"tesac_salinity_unmeasured", "KKXX 01015 1200/ 11000 00000 88870 20000 31234 43500 ABC", "43500", "k2 0"},
    {"unknown_form", "ZZZZ 12345", "ZZZZ", "not BBXX"},
};

class DecoderFaults : public testing::TestWithParam<Fault> {};

TEST_P(DecoderFaults, TheBrokenGroupIsNamedWithWhy) {
  const Fault& f = GetParam();
  const DecodedReport r = decode_report(f.text);
  const DecodedGroup* fault = r.first_fault();
  ASSERT_NE(fault, nullptr);
  EXPECT_EQ(fault->group, f.group) << decoded_line(*fault);
  EXPECT_NE(fault->fault.find(f.reason), std::string::npos) << fault->fault;
}

INSTANTIATE_TEST_SUITE_P(Broken, DecoderFaults, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodedLine, ShowsValuesWithUnitsOrWhyNot) {
  const DecodedReport r = decode_report("BBXX ABC 01004 99100 11000 41598 31012 1//// 59012");
  ASSERT_EQ(r.groups.size(), 9u);
  EXPECT_EQ(decoded_line(r.groups[6]),
            "31012  Nddff, cloud cover, wind: total cloud cover N 3; wind direction 100 deg; wind speed 12 kt");
  EXPECT_EQ(decoded_line(r.groups[7]), "1////  1snTTT, air temperature: sign missing; air temperature missing");
  EXPECT_EQ(fault_line(r.groups[8]),
            " Group 59012 (5appp, pressure tendency) does not decode: characteristic 9 is not in code table 0200.");
}

// The rest of a report of no known form is listed, each group not read.
TEST(DecodedLine, EveryGroupOfAnUnknownFormIsListed) {
  const DecodedReport r = decode_report("ZZZZ 12345 ABC");
  ASSERT_EQ(r.groups.size(), 3u);
  EXPECT_EQ(r.groups[1].group, "12345");
  EXPECT_EQ(r.groups[2].fault, "not read");
}

// Bytes of a group that are not printable ASCII reach neither the terminal nor
// the transmission log: the lines and the fault show them as '?'.
TEST(DecodedLine, ShowsBytesBeyondPrintableAsciiAsQuestionMarks) {
  const DecodedReport r = decode_report("BBXX ABC 01004 99100 11000 4\xce\x1b\xc6\xc9 31012 1\x07\x7f" "9");
  ASSERT_EQ(r.groups.size(), 8u);
  EXPECT_EQ(r.groups[5].group, "4\xce\x1b\xc6\xc9");  // as the report holds it
  EXPECT_EQ(r.groups[5].fault, "weather indicator iX ? is not a figure of code table 1860");
  EXPECT_EQ(fault_line(r.groups[5]),
            " Group 4???? (iRiXhVV, precipitation and weather indicators, cloud base, visibility) does not decode: "
            "weather indicator iX ? is not a figure of code table 1860.");
  EXPECT_EQ(decoded_line(r.groups[7]),
            "1??9   section 1 group: DOES NOT DECODE: not a coded group (five digits or solidi)");
}

// ---- Round trip: the reports MORB composes decode to what they were made from.

int days_in(int month0, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return days[month0] + (month0 == 1 && (1900 + year) % 4 == 0 ? 1 : 0);
}

double value_of(const DecodedReport& r, std::string_view meaning, std::string_view name, int nth = 0) {
  const DecodedGroup* g = group_of(r, meaning, nth);
  const DecodedValue* v = g == nullptr ? nullptr : g->value(name);
  return v == nullptr ? NAN : v->number;
}

// A position the sweep visits: the poles, the equator, the meridians and the
// date line on both sides, else anywhere.
float coordinate_of(std::mt19937& rng, float limit) {
  switch (rng() % 8) {
    case 0: return 0.0f;
    case 1: return 0.004f;
    case 2: return -0.004f;
    case 3: return limit;
    case 4: return -limit;
    case 5: return float(rng() % 2 ? 1 : -1) * (limit - float(rng() % 1000) / 100000.0f);
    default: return std::uniform_real_distribution<float>(-limit, limit)(rng);
  }
}

TEST(BathyRoundTrip, ComposedReportsDecodeToTheDropTheyWereMadeFrom) {
  std::mt19937 rng(20250611);
  int with_levels = 0, deep = 0, negative = 0, west = 0, south = 0;
  for (int n = 0; n < 3000; ++n) {
    DropInfo d;
    d.time.year = int16_t(80 + rng() % 100);
    d.time.month = int16_t(rng() % 12);
    d.time.day = int16_t(1 + rng() % days_in(d.time.month, d.time.year));
    d.time.hour = int16_t(rng() % 24);
    d.time.minute = int16_t(rng() % 60);
    d.latitude = coordinate_of(rng, 90);
    d.longitude = coordinate_of(rng, 180);
    d.new_equation = int16_t(rng() % 2);
    // Points a metre and a half apart at least (no two round to one metre), to
    // the deepest a drop holds (3276.7 m); temperatures below zero included.
    d.point_count = int16_t(n % 7 == 0 ? (n % 2 ? 0 : kMaxProfilePoints) : rng() % (kMaxProfilePoints + 1));
    int depth = int(rng() % 30);
    const int step_limit = 32767 / std::max<int>(d.point_count, 1);
    for (int i = 0; i < d.point_count; ++i) {
      d.point_depth[size_t(i)] = int16_t(std::min(depth, 32767));
      d.point_temp[size_t(i)] = int16_t(int(rng() % 3800) - 300);
      depth += n % 4 == 0 ? step_limit - 1 : 15 + int(rng() % std::max(step_limit - 15, 1));
    }
    ReportValues v;
    if (rng() % 3) {
      v.values[kWindIndicatorValue] = int32_t(std::array{0, 1, 3, 4}[rng() % 4]);
      v.values[kWindDirectionValue] = int32_t(1 + rng() % 36);
      v.values[kWindSpeedValue] = int32_t(rng() % 99);
      if (rng() % 10 == 0) v.values[kWindDirectionValue] = v.values[kWindSpeedValue] = 0;  // calm
    }
    if (rng() % 3) v.values[kAirTemperatureValue] = int32_t(rng() % 800) - 400;
    if (rng() % 2) v.values[kBottomDepthValue] = int32_t(rng() % 10000);
    if (rng() % 2) {
      v.values[kCurrentMethodValue] = int32_t(rng() % 8);
      v.values[kCurrentDirectionValue] = int32_t(rng() % 37);
      v.values[kCurrentSpeedValue] = int32_t(rng() % 100);
    }
    v.values[kInstrumentValue] = int32_t(rng() % 100);
    v.values[kFallRateVariantValue] = int32_t(rng() % 10);
    v.values[kRecorderValue] = int32_t(rng() % 100);

    const std::string text = bathy_report(code_bathy(d, v), "SHIP1").text();
    SCOPED_TRACE(text);
    const DecodedReport r = decode_report(text);
    const DecodedGroup* fault = r.first_fault();
    ASSERT_EQ(fault, nullptr) << decoded_line(*fault);
    EXPECT_EQ(value_of(r, "YYMMJ", "day"), d.time.day);
    EXPECT_EQ(value_of(r, "YYMMJ", "month"), d.time.month + 1);
    EXPECT_EQ(value_of(r, "YYMMJ", "year digit"), d.time.year % 10);
    EXPECT_EQ(value_of(r, "GGgg/", "hour"), d.time.hour);
    EXPECT_EQ(value_of(r, "GGgg/", "minute"), d.time.minute);
    // Whole minutes of the position rounded to a tenth: within 1.05 minutes.
    EXPECT_NEAR(value_of(r, "QcLaLaLaLa", "latitude"), d.latitude, 1.051 / 60);
    EXPECT_NEAR(value_of(r, "LoLoLoLoLo", "longitude"), d.longitude, 1.051 / 60);
    const auto& x = v.values;
    if (x[kWindDirectionValue] != MISSING_INT) {
      EXPECT_EQ(value_of(r, "iuddff", "wind indicator iu"), x[kWindIndicatorValue]);
      EXPECT_EQ(value_of(r, "iuddff", "wind direction"), x[kWindDirectionValue] * 10);
      EXPECT_EQ(value_of(r, "iuddff", "wind speed"), x[kWindSpeedValue]);
    } else {
      EXPECT_EQ(group_of(r, "iuddff"), nullptr);
    }
    if (x[kAirTemperatureValue] != MISSING_INT)
      EXPECT_NEAR(value_of(r, "4snTTT", "air temperature"), x[kAirTemperatureValue] / 10.0, 1e-9);
    else
      EXPECT_TRUE(std::isnan(value_of(r, "4snTTT", "air temperature")));
    if (d.new_equation) {
      EXPECT_EQ(value_of(r, "IXIXIXXRXR", "instrument type"), x[kInstrumentValue] * 10 + x[kFallRateVariantValue]);
      EXPECT_EQ(value_of(r, "IXIXIXXRXR", "recorder type"), x[kRecorderValue]);
    }
    for (int i = 0; i < d.point_count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(value_of(r, "zzTTT", "depth", i), d.point_depth[size_t(i)] / 10.0, 0.5);
      EXPECT_NEAR(value_of(r, "zzTTT", "temperature", i), d.point_temp[size_t(i)] / 100.0, 0.05 + 1e-9);
      negative += d.point_temp[size_t(i)] < -5;
    }
    EXPECT_EQ(group_of(r, "zzTTT", d.point_count), nullptr);
    if (x[kBottomDepthValue] != MISSING_INT)
      EXPECT_EQ(value_of(r, "1ZdZdZdZd", "bottom depth"), x[kBottomDepthValue]);
    else
      EXPECT_EQ(group_of(r, "1ZdZdZdZd"), nullptr);
    if (x[kCurrentMethodValue] != MISSING_INT) {
      EXPECT_EQ(value_of(r, "k5DcDcVcVc", "k5, method of measurement"), x[kCurrentMethodValue] + 2);
      EXPECT_EQ(value_of(r, "k5DcDcVcVc", "current direction"), x[kCurrentDirectionValue] * 10);
      EXPECT_NEAR(value_of(r, "k5DcDcVcVc", "current speed"), x[kCurrentSpeedValue] / 10.0, 1e-9);
    }
    with_levels += d.point_count > 0;
    deep += d.point_count > 0 && d.point_depth[size_t(d.point_count - 1)] > 30000;
    west += d.longitude < 0;
    south += d.latitude < 0;
  }
  // The sweep reached what it is for.
  EXPECT_GT(with_levels, 2000);
  EXPECT_GT(deep, 300);
  EXPECT_GT(negative, 1000);
  EXPECT_GT(west, 1000);
  EXPECT_GT(south, 1000);
}

std::string digits(int value, int width) { return fmt::format("{:0{}d}", value, width); }

// A coded-message file's TESAC report, its groups generated with the values
// they hold, read by MORB and composed again: the composed report decodes to
// the generated values.
TEST(TesacRoundTrip, ComposedReportsDecodeToTheMessageValues) {
  std::mt19937 rng(7031);
  int currents = 0, salinities = 0, full = 0;
  for (int n = 0; n < 2000; ++n) {
    const int year = 80 + int(rng() % 100), month0 = int(rng() % 12);
    const int day = 1 + int(rng() % days_in(month0, year)), hour = int(rng() % 24), minute = int(rng() % 60);
    std::string text = "KKXX" + digits(day, 2) + digits(month0 + 1, 2) + digits(year % 10, 1) + digits(hour, 2) +
                       digits(minute, 2) + "/";
    // Whole minutes of the position, in every quadrant and at the limits.
    const float lat = coordinate_of(rng, 90), lon = coordinate_of(rng, 180);
    const int lat_minutes = int(std::fabs(lat) * 60), lon_minutes = int(std::fabs(lon) * 60);
    const int q = lat >= 0 ? (lon >= 0 ? 1 : 7) : (lon >= 0 ? 3 : 5);
    text += digits(q, 1) + digits(lat_minutes / 60, 2) + digits(lat_minutes % 60, 2) + digits(lon_minutes / 60, 3) +
            digits(lon_minutes % 60, 2);
    const bool wind = rng() % 2, air = rng() % 2;
    const int iu = std::array{0, 1, 3, 4}[rng() % 4], ff = int(rng() % 99);
    // A lone iu 4 wind of direction 00 to 19 reads as an air temperature in any
    // decoder (the form does not tell them apart): such a message is not sent.
    const int dd = wind && !air && iu == 4 ? 20 + int(rng() % 17) : 1 + int(rng() % 36);
    const int air_tenths = int(rng() % 800) - 400;
    if (wind) text += digits(iu, 1) + digits(dd, 2) + digits(ff, 2);
    if (air) text += std::string(air_tenths < 0 ? "41" : "40") + digits(std::abs(air_tenths), 3);
    const bool current = rng() % 5 == 0;
    const int k2 = current ? 0 : int(rng() % 4);
    text += "888" + digits(7 + int(rng() % 2), 1) + digits(k2, 1);
    const int most = current || k2 == 0 ? 25 : 30;
    const int levels = n % 9 == 0 ? most : 1 + int(rng() % most);
    if (current) text += "66" + digits(int(rng() % 4), 1) + digits(int(rng() % 10), 1) + digits(1 + int(rng() % 7), 1);
    std::vector<int> depth, temp, salinity, direction, speed;
    int z = int(rng() % 5);
    for (int i = 0; i < levels; ++i) {
      depth.push_back(z);
      z += 1 + int(rng() % (9999 / most));
      text += "2" + digits(depth.back(), 4);
      if (current) {
        direction.push_back(int(rng() % 37));
        speed.push_back(int(rng() % 1000));
        text += digits(direction.back(), 2) + digits(speed.back(), 3);
        continue;
      }
      temp.push_back(rng() % 10 == 0 ? MISSING_INT : int(rng() % 3800) - 300);
      text += temp.back() == MISSING_INT ? "3////" : "3" + digits(temp.back() < 0 ? 5000 - temp.back() : temp.back(), 4);
      if (k2 != 0) {
        salinity.push_back(rng() % 8 == 0 ? MISSING_INT : 3000 + int(rng() % 1000));
        if (salinity.back() != MISSING_INT || rng() % 2) text += salinity.back() == MISSING_INT ? "4////" : "4" + digits(salinity.back(), 4);
      }
    }
    const bool bottom = rng() % 2;
    const int bottom_depth = int(rng() % 10000);
    if (bottom) text += "55555" + std::string("1") + digits(bottom_depth, 4);
    text += "TS" + digits(n, 4);
    ASSERT_LE(text.size(), 600u);
    text.resize(600, ' ');

    const CodedMessage coded = decode_coded_text(text, int16_t(year), ReportValues{});
    ASSERT_EQ(coded.status, Status::kOk) << text << coded.why;
    const std::optional<Report> composed = coded_message_report(coded.report, coded.profile);
    ASSERT_TRUE(composed.has_value());
    const std::string sent = composed->text();
    SCOPED_TRACE(sent);
    const DecodedReport r = decode_report(sent);
    const DecodedGroup* fault = r.first_fault();
    ASSERT_EQ(fault, nullptr) << decoded_line(*fault);
    EXPECT_EQ(value_of(r, "YYMMJ", "day"), day);
    EXPECT_EQ(value_of(r, "YYMMJ", "month"), month0 + 1);
    EXPECT_EQ(value_of(r, "GGgg/", "minute"), minute);
    EXPECT_NEAR(value_of(r, "QcLaLaLaLa", "latitude"), (lat < 0 ? -1 : 1) * lat_minutes / 60.0, 1e-9);
    EXPECT_NEAR(value_of(r, "LoLoLoLoLo", "longitude"), (lon < 0 ? -1 : 1) * lon_minutes / 60.0, 1e-9);
    if (wind) {
      EXPECT_EQ(value_of(r, "iuddff", "wind direction"), dd * 10);
      EXPECT_EQ(value_of(r, "iuddff", "wind speed"), ff);
    }
    if (air) {
      EXPECT_NEAR(value_of(r, "4snTTT", "air temperature"), air_tenths / 10.0, 1e-9);
    }
    EXPECT_EQ(group_of(r, "iuddff") != nullptr, wind);
    EXPECT_EQ(group_of(r, "4snTTT") != nullptr, air);
    for (int i = 0; i < levels; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(value_of(r, "2zzzz", "depth", i), depth[size_t(i)]);
      if (current) {
        EXPECT_EQ(value_of(r, "dddccc", "current direction", i), direction[size_t(i)] * 10);
        EXPECT_EQ(value_of(r, "dddccc", "current speed", i), speed[size_t(i)]);
        continue;
      }
      const double t = value_of(r, "3TTTT", "temperature", i);
      if (temp[size_t(i)] == MISSING_INT)
        EXPECT_TRUE(std::isnan(t));
      else
        EXPECT_NEAR(t, temp[size_t(i)] / 100.0, 1e-9);
      if (k2 == 0) continue;
      const double s = value_of(r, "4SSSS", "salinity", i);
      if (salinity[size_t(i)] == MISSING_INT)
        EXPECT_TRUE(std::isnan(s));
      else
        EXPECT_NEAR(s, salinity[size_t(i)] / 100.0, 1e-9);
    }
    EXPECT_EQ(group_of(r, "2zzzz", levels), nullptr);
    if (bottom) {
      EXPECT_EQ(value_of(r, "1ZdZdZdZd", "bottom depth"), bottom_depth);
    }
    EXPECT_EQ(group_of(r, "1ZdZdZdZd") != nullptr, bottom);
    currents += current;
    salinities += k2 != 0;
    full += levels == most;
  }
  EXPECT_GT(currents, 300);
  EXPECT_GT(salinities, 1000);
  EXPECT_GT(full, 200);
}

}  // namespace
}  // namespace morb
