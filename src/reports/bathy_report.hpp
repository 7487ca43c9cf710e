#pragma once
// The BATHY report of an XBT drop: the drop coded into the groups of
// ProfileMessage, and those groups as the items of the report.
#include <cstdint>
#include <string_view>

#include "base/position.hpp"
#include "reports/message_config.hpp"
#include "reports/profile_message.hpp"
#include "reports/report.hpp"
#include "reports/xbt_drop.hpp"

namespace morb {

// Report values of the BATHY header besides the drop's own (MISSING_INT: not given).
constexpr int kWindDirectionValue = 9;      // tens of degrees
constexpr int kWindSpeedValue = 10;
constexpr int kAirTemperatureValue = 11;    // tenths of a degree C, signed
constexpr int kCurrentDirectionValue = 200;
constexpr int kCurrentSpeedValue = 225;
constexpr int kWindIndicatorValue = 332;    // iu
constexpr int kCurrentMethodValue = 338;    // k5 less 2

// The drop's position in degrees and in whole minutes (one decimal of a minute
// rounded), as the report codes it.
PositionWork drop_position(const DropInfo& drop);

// Codes a drop (its time, position and profile points) and the report values
// into the groups of a BATHY report: header slots 1 to 10 (slot 8 only with
// new_equation) and the level groups.
ProfileMessage code_bathy(const DropInfo& drop, const ReportValues& report);

// The BATHY report of the groups (coded from a drop or read from the
// coded-message file): its items in report order, the call sign last.
Report bathy_report(const ProfileMessage& p, std::string_view call_sign);

}  // namespace morb
