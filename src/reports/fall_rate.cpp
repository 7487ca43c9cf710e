#include "reports/fall_rate.hpp"

#include <array>

#include "reports/message_config.hpp"
#include "reports/xbt_drop.hpp"

namespace morb {

namespace {

constexpr std::array<int16_t, 7> kOldProbeCodes = {4, 5, 12, 6, 7, 10, 11};
constexpr std::array<int16_t, 7> kOldProbeInstruments = {0, 1, 2, 3, 4, 6, 7};
constexpr int16_t kUnlistedOldProbe = 11;

constexpr std::array<int16_t, 7> kVariant2Instruments = {0, 3, 4, 5, 20, 21, 22};

struct FallRateRow {
  std::array<int16_t, 6> instruments;
  size_t count;  // of instruments in use
  FallRate variant1;
  FallRate variant2;
  std::span<const int16_t> indexes() const { return {instruments.data(), count}; }
};
constexpr FallRateRow kFallRates[] = {
    {{0, 20, 42, 3, 21, 45}, 6, {460, 6.472f, 0.00216f}, {460, 6.691f, 0.00225f}},
    {{4, 5, 22, 25, 46, 47}, 6, {760, 6.472f, 0.00216f}, {760, 6.691f, 0.00225f}},
    {{1, 43, 44}, 3, {1830, 6.828f, 0.00182f}, {1830, 6.828f, 0.00182f}},
    {{2}, 1, {1000, 6.346f, 0.00182f}, {1000, 6.346f, 0.00182f}},
    {{6, 48}, 2, {200, 6.301f, 0.00216f}, {200, 6.301f, 0.00216f}},
    {{7}, 1, {460, 1.778f, 0.00026f}, {460, 1.778f, 0.00026f}},
    {{40}, 1, {100, 6.301f, 0.00216f}, {100, 6.301f, 0.00216f}},
    {{41}, 1, {300, 5.861f, 0.00009f}, {300, 5.861f, 0.00009f}},
    {{49, 50}, 2, {1000, 6.472f, 0.00216f}, {1000, 6.472f, 0.00216f}},
};

constexpr std::string_view kMethods[] = {
    "Ship intake", "Bucket", "Hull contact sensor", "Reversing thermometer", "STD/CTD sensor", "Mechanical BT",
    "Expendable BT", "Digital BT", "Thermistor Chain", "Infrared scanner", "Microwave Scanner"};

constexpr int16_t kInstrumentCodes[] = {0,  1,  2,  3,  4,  5,  6,  7,  20, 21, 22, 23, 24, 40, 41, 42, 43, 44,
                                        45, 46, 47, 48, 49, 50, 70, 71, 72, 73, 80, 81, 82, 83, 25, 26, 74, 75};
constexpr std::string_view kInstrumentNames[] = {
    "Sippican T-4",      "Sippican T-5",           "Sippican Fast Deep", "Sippican T-6",
    "Sippican T-7",      "Sippican Deep Blue",     "Sippican T-10",      "Sippican T-11",
    "TSK T-4",           "TSK T-6",                "TSK T-7",            "TSK T-5",
    "TSK T-10",          "Sparton XBT-1",          "Sparton XBT-3",      "Sparton XBT-4",
    "Sparton XBT-5",     "Sparton XBT-5DB",        "Sparton XBT-6",      "Sparton XBT-7",
    "Sparton XBT-7DB",   "Sparton XBT-10",         "Sparton XBT-20",     "Sparton XBT-20DB",
    "Sippican XCTD standard", "Sippican XCTD deep", "Sippican AXCTD",    "Sippican SSXCTD",
    "Mechanical BT",     "Hydrocast",              "Thermistor Chain",   "CTD",
    "TSK Deep Blue",     "TSK AXBT",               "TSK XCTD",           "TSK AXCTD"};
static_assert(std::size(kInstrumentCodes) == std::size(kInstrumentNames));

constexpr int16_t kRecorderCodes[] = {1, 2, 3, 4, 5, 10, 20, 21, 22, 30, 31, 32, 33, 34, 35, 40, 41, 42, 43, 45, 48, 50, 99};
constexpr std::string_view kRecorderNames[] = {
    "SIPPICAN STRIP CHART RECORDER",
    "SIPPICAN MK2A/SSQ-61",
    "SIPPICAN MK-9",
    "SIPPICAN AN/BHQ-7/MK8",
    "SIPPICAN MK-12",
    "SPARTON SOC BT/SV PROCESSOR MODEL 100",
    "ARGOS XBT-ST",
    "CLS-ARGOS/PROTECNO XBT-ST MODEL 1",
    "CLS-ARGOS/PROTECNO XBT-ST MODEL 2",
    "BATHY SYSTEMS SA-810",
    "SCRIPPS METROBYTE CONTROLLER",
    "MURAYAMA DENKI Z-60-16 III",
    "MURAYAMA DENKI Z-60-16 II",
    "PROTECNO ETSM2",
    "NAUTILUS MARINE SERVICE NMS-XBT",
    "TSK MK-2A",
    "TSK MK-2S",
    "TSK MK-30",
    "TSK MK-30N",
    "TSK MK-100",
    "AXBT RECEIVER",
    "JMA ASTOS",
    "UNKNOWN"};
static_assert(std::size(kRecorderCodes) == std::size(kRecorderNames));

std::string padded_name(std::span<const int16_t> codes, std::span<const std::string_view> names, int32_t code,
                        size_t width) {
  int at = find_code(codes, code);
  std::string s = at ? std::string(names[size_t(at - 1)]) : std::string();
  s.resize(width, ' ');
  return s;
}

}  // namespace

int16_t instrument_of_old_probe_code(int32_t probe_code) {
  int at = find_code(std::span<const int16_t>(kOldProbeCodes), probe_code);
  return at ? kOldProbeInstruments[size_t(at - 1)] : kUnlistedOldProbe;
}

int16_t fall_rate_variant(int32_t instrument, bool new_equation) {
  return new_equation && find_code(std::span<const int16_t>(kVariant2Instruments), instrument) ? 2 : 1;
}

bool fall_rate_of(int32_t instrument, int16_t variant, FallRate& rate) {
  for (const auto& row : kFallRates) {
    if (find_code(row.indexes(), instrument)) {
      rate = variant == 2 ? row.variant2 : row.variant1;
      return true;
    }
  }
  return false;
}

void select_fall_rate(DropInfo& d, ReportValues& report) {
  auto& v = report.values;
  const int32_t instrument = v[kInstrumentValue];
  const int16_t variant = fall_rate_variant(instrument, d.new_equation != 0);
  v[kFallRateVariantValue] = variant;
  FallRate rate{};
  if (fall_rate_of(instrument, variant, rate)) {
    d.coef_a = rate.coef_a;
    d.coef_b = rate.coef_b;
  }
  d.depth_reached = rate.max_depth;
  v[kMaxDepthValue] = int32_t(rate.max_depth);
  v[kInstrumentCodeValue] = int32_t(int64_t(instrument) * 10 + variant);
}

float depth_at(const DropInfo& drop, int32_t samples) {
  const float t = float(samples) * 0.1f;
  return t * (drop.coef_a - drop.coef_b * t);
}

std::span<const std::string_view> sea_temperature_methods() { return kMethods; }
std::span<const int16_t> instrument_codes() { return kInstrumentCodes; }
std::span<const int16_t> recorder_codes() { return kRecorderCodes; }

std::string instrument_name(int32_t instrument) {
  return padded_name(kInstrumentCodes, kInstrumentNames, instrument, kInstrumentNameWidth);
}
std::string recorder_name(int32_t recorder) {
  return padded_name(kRecorderCodes, kRecorderNames, recorder, kRecorderNameWidth);
}

}  // namespace morb
