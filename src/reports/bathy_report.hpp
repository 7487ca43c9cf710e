#pragma once
// The BATHY report of the current XBT drop: the drop coded into the groups of
// ProfileMessage, and those groups loaded into the transmitter in report order.
#include <cstdint>
#include <string>
#include <vector>

#include "reports/profile_message.hpp"

namespace morb {

struct Morb;

// Report values of the BATHY header besides the drop's own (MISSING_INT: not given).
constexpr int kWindDirectionValue = 9;      // tens of degrees
constexpr int kWindSpeedValue = 10;
constexpr int kAirTemperatureValue = 11;    // tenths of a degree C, signed
constexpr int kCurrentDirectionValue = 200;
constexpr int kCurrentSpeedValue = 225;
constexpr int kWindIndicatorValue = 332;    // iu
constexpr int kCurrentMethodValue = 338;    // k5 less 2

// Codes the current drop (m.drop, its time and position, m.report) into
// m.profile: header slots 1 to 10 (slot 8 only with new_equation) and the level
// groups. Fills the position work fields from the drop position.
void build_bathy_groups(Morb& m);

// The characters the BATHY message in m.profile (coded from a drop or read from
// the coded-message file) takes in the transmitter buffer, with the
// blank that joins it to data already there.
int16_t bathy_message_length(const Morb& m);

// The items of the BATHY message in report order, the call sign last.
std::vector<ReportItem> bathy_items(const Morb& m);

// Loads the coded BATHY report. status (out): 0 when the transmitter took it,
// otherwise the loader's status (the drop must then stay unsent).
void load_bathy_message(Morb& m, int16_t& status);

}  // namespace morb
