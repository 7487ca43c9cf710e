#pragma once
// Whether a receiver's time may set the PC clock: the plausibility rule for a
// step back, and the correction of a receiver that has fallen back by whole GPS
// week-number periods.
#include <cstdint>
#include <optional>

namespace morb {

struct BrokenDownTime;

// A receiver time this far (seconds) from the PC clock is taken at once.
constexpr int64_t kPlausibleStepS = 300;
// Two times of one receiver agree when they lie this close (seconds).
constexpr int64_t kAgreeWithinS = 2;
// The GPS week number counts 1024 weeks and then starts again at 0: a receiver
// that misses the roll-over dates its fixes this long (seconds) back.
constexpr int64_t kGpsWeekPeriodS = int64_t(1024) * 7 * 86400;

// The seconds of the time the PC clock would be set to from a clock-work value
// (work_time whole when its year is not 0, else its time of day on pc_time's date).
int64_t seconds_to_set(const BrokenDownTime& work_time, const BrokenDownTime& pc_time);

enum class Step {
  kTake,    // within the rule, or ahead (the reading's bounds decide): set the clock
  kBehind,  // more than the rule behind: not taken (the reading tries again)
};
// receiver_s against the PC clock reading pc_s.
Step judge_step(int64_t receiver_s, int64_t pc_s);

// A time behind the PC clock by whole week-number periods: the corrected time,
// when a correction by one or more periods brings it within the rule.
std::optional<int64_t> week_rollover_corrected(int64_t receiver_s, int64_t pc_s);

// a - b as times of day, folded into -43200..43200 (a day later or earlier is no
// difference).
int64_t time_of_day_difference(int64_t a, int64_t b);

}  // namespace morb
