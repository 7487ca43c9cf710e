#include "receiver_model.hpp"

#include <cmath>
#include <ctime>

namespace gps_sim {

int64_t receiver_now_s(const Setup& s) { return int64_t(std::time(nullptr)) + s.clock_offset_s; }

UtcParts utc_parts(int64_t seconds) {
  const time_t t = time_t(seconds);
  tm u{};
  gmtime_r(&t, &u);
  return {u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec};
}

Dms split_degrees(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // Rounded once, in units of the last decimal of a minute, so no part reads 60.
  const int64_t units = std::llround(std::fabs(value) * 60.0 * scale);
  const int64_t per_degree = int64_t(60 * scale);
  return {int(units / per_degree), int(units % per_degree / int64_t(scale)), int(units % int64_t(scale))};
}

}  // namespace gps_sim
