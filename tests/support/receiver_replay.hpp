#pragma once
// A receiver's recorded lines replayed as the receiver sent them: grouped into
// bursts by the time their sentences name (a line without a time goes with the
// burst it is in; a new burst begins where the time changes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morb::test {

// The time of day (ms) a sentence's time field names, for the sentences that have one.
inline std::optional<int64_t> time_field_ms(std::string_view s) {
  if (s.starts_with("$$")) s.remove_prefix(1);
  if (s.size() < 7 || s[0] != '$' || s[1] == 'P') return std::nullopt;
  const std::string_view type = s.substr(3, 3);
  int field = 0;
  for (const char* t : {"RMC", "GGA", "ZDA", "GNS", "GST", "GBS", "GRS"})
    if (type == t) field = 1;
  if (type == "GLL") field = 5;
  if (field == 0) return std::nullopt;
  size_t pos = 0;
  for (int i = 0; i < field; ++i) {
    pos = s.find(',', pos);
    if (pos == std::string_view::npos) return std::nullopt;
    ++pos;
  }
  const std::string_view t = s.substr(pos, s.find_first_of(",*", pos) - pos);
  if (t.size() < 6) return std::nullopt;
  for (size_t i = 0; i < 6; ++i)
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  auto two = [&](size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
  int64_t ms = ((two(0) * 60 + two(2)) * 60 + two(4)) * 1000;
  if (t.size() > 7 && t[6] == '.') {
    int64_t scale = 100;
    for (size_t i = 7; i < t.size() && i < 10 && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10)
      ms += (t[i] - '0') * scale;
  }
  return ms;
}

struct Burst {
  int64_t utc_us;  // the time its sentences name
  std::string bytes;
};

// The stream's bursts from line `from` on.
inline std::vector<Burst> bursts_of(const std::vector<std::string>& lines, int64_t day_utc_s, int64_t interval_us,
                                    size_t from) {
  const int64_t interval_ms = interval_us / 1000;
  std::vector<Burst> bursts;
  std::optional<int64_t> key, last_ms;
  int64_t day_ms = day_utc_s * 1000;
  for (size_t i = from; i < lines.size(); ++i) {
    std::optional<int64_t> ms = time_field_ms(lines[i]);
    if (ms && last_ms && *ms + 43200000 < *last_ms) day_ms += 86400000;  // past midnight
    if (ms) last_ms = ms;
    const bool opens = ms && key && *ms / interval_ms != *key;
    if (bursts.empty() || opens) bursts.push_back({0, ""});
    if (ms && (!key || opens)) {
      key = *ms / interval_ms;
      bursts.back().utc_us = (day_ms + *key * interval_ms) * 1000;
    }
    bursts.back().bytes += lines[i] + "\r\n";
  }
  return bursts;
}

}  // namespace morb::test
