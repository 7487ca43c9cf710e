#pragma once
// Probe types of the XBT drops: the fall-rate equations by instrument index
// (WMO code table 1770 without its last digit, the equation digit), the probe
// codes of earlier acquisition programs, and the name tables of the suite.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace morb {

struct DropInfo;
struct ReportValues;

// 1-based position of the first entry of table equal to value, 0 when none.
template <class T>
int find_code(std::span<const T> table, int32_t value) {
  for (size_t i = 0; i < table.size(); ++i)
    if (int32_t(table[i]) == value) return int(i) + 1;
  return 0;
}

// The instrument index of a probe code written by an acquisition program older
// than format version 400; 11 for a code not in the table.
int16_t instrument_of_old_probe_code(int32_t probe_code);

struct FallRate {
  float max_depth;  // metres; 0 for an instrument without an equation
  float coef_a;
  float coef_b;
};

// Variant 2 only with the instrument group data (new_equation) and an index of
// 0, 3, 4, 5, 20, 21 or 22; otherwise 1.
int16_t fall_rate_variant(int32_t instrument, bool new_equation);

// The equation of an instrument index and variant; false for an index outside
// the table.
bool fall_rate_of(int32_t instrument, int16_t variant, FallRate& rate);

// For a drop being read, from its value 327 and new_equation: value 356 := variant;
// depth_reached, coef_a, coef_b := the table row (coefficients unchanged and
// depth 0 for an index outside it); value 366 := maximum depth truncated; value
// 367 := index * 10 + variant.
void select_fall_rate(DropInfo& drop, ReportValues& report);

// Depth in metres after samples samples: t * (coef_a - coef_b * t), t = samples
// * 0.1 seconds, in 32-bit reals.
float depth_at(const DropInfo& drop, int32_t samples);

// Name tables of the suite (this program does not show them). Names are given
// blank-padded to their width; an unknown code gives blanks.
constexpr size_t kInstrumentNameWidth = 22;
constexpr size_t kRecorderNameWidth = 37;
std::span<const std::string_view> sea_temperature_methods();  // codes 0-10 in order
std::span<const int16_t> instrument_codes();
std::span<const int16_t> recorder_codes();
std::string instrument_name(int32_t instrument);
std::string recorder_name(int32_t recorder);

}  // namespace morb
