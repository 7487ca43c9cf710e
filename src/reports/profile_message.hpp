#pragma once
// ProfileMessage: the coded five-character groups of a profile report (BATHY or
// TESAC), the header slots and the level groups, and the group coding helpers
// both reports share.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report.hpp"

namespace morb {

constexpr int kHeaderSlots = 10;
constexpr int kMaxBathyLevelGroups = 60;  // a drop gives at most 29 points and one hundred marker each
constexpr int kMaxTesacLevels = 30;

// Blank forms of the optional header slots.
inline constexpr const char* kNoWindGroup = "/////";           // slot 5
inline constexpr const char* kNoAirTemperatureGroup = "4////";  // slot 6
inline constexpr const char* kNoBottomDepthGroup = "1////";     // slot 9
inline constexpr const char* kNoCurrentGroup = "/////";         // slot 10

struct ProfileMessage {
  int16_t kind = 0;               // profile kind of a message read from the coded-message file
  int16_t level_group_count = 0;  // BATHY level groups in use
  int16_t tesac_level_count = 0;  // TESAC levels in use
  bool instrument_group = false;  // slot 8 is sent (a BATHY report beginning "JJYY")
  std::string current_section;    // the group opening a TESAC current profile
  std::array<std::string, kHeaderSlots> header;  // slot k is header[k - 1]
  std::array<std::string, kMaxBathyLevelGroups> level_groups;
  std::array<std::string, kMaxTesacLevels> depth_groups;
  std::array<std::string, kMaxTesacLevels> temperature_groups;
  std::array<std::string, kMaxTesacLevels> salinity_groups;
  std::array<std::string, kMaxTesacLevels> current_groups;

  std::string& slot(int k) { return header[size_t(k - 1)]; }
  const std::string& slot(int k) const { return header[size_t(k - 1)]; }
};

// value with leading zeros in width digits; width slashes when the value is
// missing (MISSING_INT), negative or too wide, so that a report never carries a
// group of the wrong size or a sign.
std::string code_digits(int64_t value, int width);

// Nearest integer of numerator / denominator (denominator > 0), halves away from
// zero: the rounding of the profile coding.
int32_t round_half_away(int32_t numerator, int32_t denominator);

// The call-sign item of a profile report: the first 9 characters of the call
// sign without trailing blanks.
std::string profile_call_sign(std::string_view call_sign);

// Whether a call sign can go out with a report: it must be there, and only
// letters and digits.
enum class CallSignFault { None, Missing, NotLettersAndDigits };
CallSignFault call_sign_check(std::string_view call_sign);
// Why a call sign can not go out, as a line for the operator; empty when it can.
std::string call_sign_fault(std::string_view call_sign);

}  // namespace morb
