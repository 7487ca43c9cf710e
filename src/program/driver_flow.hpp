#pragma once
// The main flow: start-up, configuration, one piece of work, the rewrite of the
// configuration files. Returns the exit status.
#include <string_view>

namespace morb {

struct Morb;
class DriverSteps;

// Report kinds the work selector (or message_type) chooses.
namespace report_kind {
constexpr int16_t kMet = 1;
constexpr int16_t kBathy = 2;
constexpr int16_t kTesac = 3;
}  // namespace report_kind

// Driver status values that route the flow.
constexpr int16_t kStatusInitNeeded = 1;
constexpr int16_t kStatusFailed = -1;
constexpr int16_t kStatusNoRoom = -2;
// An earlier run may have loaded this very record (its load never ended):
// nothing sent, and the run ends with the unresolved exit status.
constexpr int16_t kStatusUnresolved = -3;

int run_driver(Morb& m, DriverSteps& steps, std::string_view command_tail);

}  // namespace morb
