#include "reports/fall_rate.hpp"

#include <gtest/gtest.h>

#include "program/morb.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

TEST(FallRate, TableVariantsAndReportValues) {
  struct Case {
    int32_t instrument;
    bool new_equation;
    int16_t variant;
    float max_depth, a, b;
    int32_t code367;
  } cases[] = {
      {4, true, 2, 760, 6.691f, 0.00225f, 42},    {4, false, 1, 760, 6.472f, 0.00216f, 41},
      {0, true, 2, 460, 6.691f, 0.00225f, 2},     {21, true, 2, 460, 6.691f, 0.00225f, 212},
      {22, true, 2, 760, 6.691f, 0.00225f, 222},  {5, true, 2, 760, 6.691f, 0.00225f, 52},
      {42, true, 1, 460, 6.472f, 0.00216f, 421},  // in the row, but no second equation
      {47, true, 1, 760, 6.472f, 0.00216f, 471},  {1, true, 1, 1830, 6.828f, 0.00182f, 11},
      {44, false, 1, 1830, 6.828f, 0.00182f, 441}, {2, true, 1, 1000, 6.346f, 0.00182f, 21},
      {48, false, 1, 200, 6.301f, 0.00216f, 481}, {7, false, 1, 460, 1.778f, 0.00026f, 71},
      {40, false, 1, 100, 6.301f, 0.00216f, 401}, {41, false, 1, 300, 5.861f, 0.00009f, 411},
      {50, false, 1, 1000, 6.472f, 0.00216f, 501},
  };
  for (const auto& c : cases) {
    test::Rig rig;
    rig.morb.report.values[kInstrumentValue] = c.instrument;
    rig.morb.drop.new_equation = c.new_equation;
    select_fall_rate(rig.morb.drop, rig.morb.report);
    const auto& v = rig.morb.report.values;
    EXPECT_EQ(v[kFallRateVariantValue], c.variant) << c.instrument;
    EXPECT_FLOAT_EQ(rig.morb.drop.depth_reached, c.max_depth) << c.instrument;
    EXPECT_FLOAT_EQ(rig.morb.drop.coef_a, c.a) << c.instrument;
    EXPECT_FLOAT_EQ(rig.morb.drop.coef_b, c.b) << c.instrument;
    EXPECT_EQ(v[kMaxDepthValue], int32_t(c.max_depth)) << c.instrument;
    EXPECT_EQ(v[kInstrumentCodeValue], c.code367) << c.instrument;
  }
}

TEST(FallRate, InstrumentOutsideTheTableKeepsTheCoefficients) {
  for (int32_t instrument : {11, 23, -1, 70, 32767}) {
    test::Rig rig;
    rig.morb.drop.coef_a = 1.5f;
    rig.morb.drop.coef_b = 0.5f;
    rig.morb.drop.depth_reached = 99;
    rig.morb.report.values[kInstrumentValue] = instrument;
    select_fall_rate(rig.morb.drop, rig.morb.report);
    EXPECT_EQ(rig.morb.drop.depth_reached, 0.0f) << instrument;
    EXPECT_EQ(rig.morb.drop.coef_a, 1.5f) << instrument;
    EXPECT_EQ(rig.morb.drop.coef_b, 0.5f) << instrument;
    EXPECT_EQ(rig.morb.report.values[kMaxDepthValue], 0) << instrument;
    EXPECT_EQ(rig.morb.report.values[kInstrumentCodeValue], instrument * 10 + 1) << instrument;
  }
}

TEST(FallRate, DepthAt) {
  DropInfo d;
  d.coef_a = 6.472f;
  d.coef_b = 0.00216f;
  EXPECT_NEAR(depth_at(d, 100), 64.504f, 1e-4);
  EXPECT_EQ(depth_at(d, 0), 0.0f);
  d.coef_a = 6.691f;
  d.coef_b = 0.00225f;
  EXPECT_NEAR(depth_at(d, 1500), 150 * (6.691f - 0.00225f * 150), 1e-3);
}

TEST(FallRate, OldProbeCodes) {
  const std::pair<int32_t, int16_t> cases[] = {{4, 0}, {5, 1}, {12, 2}, {6, 3}, {7, 4}, {10, 6},
                                               {11, 7}, {9, 11}, {0, 11}, {-4, 11}};
  for (auto [code, instrument] : cases) EXPECT_EQ(instrument_of_old_probe_code(code), instrument) << code;
}

TEST(FallRate, FindCodeAndNameTables) {
  const int16_t table[] = {3, 5, 5, 9};
  EXPECT_EQ(find_code(std::span<const int16_t>(table), 5), 2);
  EXPECT_EQ(find_code(std::span<const int16_t>(table), 9), 4);
  EXPECT_EQ(find_code(std::span<const int16_t>(table), 4), 0);
  EXPECT_EQ(find_code(std::span<const int16_t>(), 4), 0);

  EXPECT_EQ(sea_temperature_methods().size(), 11u);
  EXPECT_EQ(sea_temperature_methods()[6], "Expendable BT");
  EXPECT_EQ(instrument_codes().size(), 36u);
  EXPECT_EQ(recorder_codes().size(), 23u);
  EXPECT_EQ(instrument_name(4), "Sippican T-7" + std::string(10, ' '));
  EXPECT_EQ(instrument_name(70), "Sippican XCTD standard");
  EXPECT_EQ(instrument_name(75), "TSK AXCTD" + std::string(13, ' '));
  EXPECT_EQ(instrument_name(8), std::string(22, ' '));
  EXPECT_EQ(recorder_name(10), "SPARTON SOC BT/SV PROCESSOR MODEL 100");
  EXPECT_EQ(recorder_name(99), "UNKNOWN" + std::string(30, ' '));
  EXPECT_EQ(recorder_name(6), std::string(37, ' '));
  EXPECT_EQ(find_code(recorder_codes(), 50), 22);
}

}  // namespace
}  // namespace morb
