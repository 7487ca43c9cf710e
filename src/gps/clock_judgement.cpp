#include "gps/clock_judgement.hpp"

#include <cstdlib>

#include "base/clock_convert.hpp"
#include "base/pc_clock_set.hpp"

namespace morb {

int64_t seconds_to_set(const BrokenDownTime& work_time, const BrokenDownTime& pc_time) {
  BrokenDownTime t = time_to_set(work_time, pc_time);
  return utc_to_seconds(t, 0);
}

Step judge_step(int64_t receiver_s, int64_t pc_s) {
  if (receiver_s + kPlausibleStepS < pc_s) return Step::kBehind;
  return Step::kTake;
}

std::optional<int64_t> week_rollover_corrected(int64_t receiver_s, int64_t pc_s) {
  if (receiver_s >= pc_s) return std::nullopt;
  const int64_t periods = (pc_s - receiver_s + kGpsWeekPeriodS / 2) / kGpsWeekPeriodS;
  if (periods < 1) return std::nullopt;
  const int64_t corrected = receiver_s + periods * kGpsWeekPeriodS;
  if (std::llabs(corrected - pc_s) > kPlausibleStepS) return std::nullopt;
  return corrected;
}

int64_t time_of_day_difference(int64_t a, int64_t b) {
  constexpr int64_t kDay = 86400;
  int64_t d = ((a - b) % kDay + kDay) % kDay;
  if (d > kDay / 2) d -= kDay;
  return d;
}

}  // namespace morb
