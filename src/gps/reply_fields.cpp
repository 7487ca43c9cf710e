#include "gps/reply_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "devices/line_helpers.hpp"
#include "console/console.hpp"
#include "gps/gps_link.hpp"

namespace morb {

namespace {

constexpr std::string_view kHeaderEnds = ",;{";
constexpr std::string_view kFieldEnds = ",;}:.";

// Field n of the text from position p; nullopt when it is empty or missing.
std::optional<std::string_view> field_text(std::string_view text, int p, int n) {
  if (p < 1 || size_t(p - 1) >= text.size() || n < 1) return std::nullopt;
  std::string_view s = text.substr(size_t(p - 1));
  s = s.substr(0, s.find('\0'));
  size_t pos = s.find_first_of(kHeaderEnds);
  if (pos == std::string_view::npos) return std::nullopt;
  ++pos;
  for (int k = 1; k < n; ++k) {
    pos = s.find_first_of(kFieldEnds, pos);
    if (pos == std::string_view::npos) return std::nullopt;
    ++pos;
  }
  const size_t end = std::min(s.find_first_of(kFieldEnds, pos), s.size());
  if (end <= pos) return std::nullopt;
  return s.substr(pos, end - pos);
}

bool is_blank_char(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int32_t to_int(std::string_view f) {
  size_t i = 0;
  while (i < f.size() && is_blank_char(f[i])) ++i;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  int64_t v = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i)
    v = std::min<int64_t>(v * 10 + (f[i] - '0'), int64_t(std::numeric_limits<int32_t>::max()) + 1);
  if (negative) v = -v;
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

int16_t to_16(int32_t v) {
  return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                     std::numeric_limits<int16_t>::max()));
}

}  // namespace

Status field_int(std::string_view text, int p, int n, int32_t& value) {
  auto f = field_text(text, p, n);
  if (!f) return kFieldEmpty;
  value = to_int(*f);
  return kFieldOk;
}

Status field_real(std::string_view text, int p, int n, float& value) {
  auto f = field_text(text, p, n);
  if (!f) return kFieldEmpty;
  std::string_view t = *f;
  if (!t.empty() && t.front() == '"') t.remove_prefix(1);
  // Only plain decimal forms; strtod's "inf", "nan" and hexadecimal are not numbers here.
  const std::string copy(t);
  size_t i = copy.find_first_not_of(" \t");
  if (i != std::string::npos && (copy[i] == '+' || copy[i] == '-')) ++i;
  const bool decimal = i != std::string::npos && i < copy.size() &&
                       ((copy[i] >= '0' && copy[i] <= '9') || copy[i] == '.');
  const double v = decimal ? std::strtod(copy.c_str(), nullptr) : 0.0;
  value = std::isfinite(v) ? float(std::clamp(v, -3.0e38, 3.0e38)) : 0.0f;
  return kFieldOk;
}

int field_angle(std::string_view text, int p, int n, int s, float& angle, float scale) {
  int32_t degrees = 0, minutes = 0, fraction = 0;
  if (field_int(text, p, n, degrees) != kFieldOk) return 1;
  field_int(text, p, n + 1, minutes);
  field_int(text, p, n + 2, fraction);
  float a = float(degrees) + (float(minutes) + float(fraction) * scale) / 60.0f;
  if (s > 0) {
    int32_t sign = 0;
    field_int(text, p, s, sign);
    if (sign != 0) a = -a;
  }
  angle = a;
  return 0;
}

int field_date_time(std::string_view text, int p, int first, int last, int layout,
                    BrokenDownTime& time) {
  using Order = std::array<int16_t*, 6>;
  Order order{};
  BrokenDownTime& t = time;
  switch (layout) {
    case date_layout::kYearFirst: order = Order{&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second}; break;
    case date_layout::kDayFirst: order = Order{&t.day, &t.month, &t.year, &t.hour, &t.minute, &t.second}; break;
    case date_layout::kTimeOnly: order = Order{&t.hour, &t.minute, &t.second}; break;
    case date_layout::kMonthFirst: order = Order{&t.month, &t.day, &t.year, &t.hour, &t.minute, &t.second}; break;
    default: return 1;
  }
  for (int f = first, k = 0; f <= last && k < 6; ++f, ++k) {
    if (order[k] == nullptr) break;
    int32_t v = 0;
    if (field_int(text, p, f, v) != kFieldOk) return 1;
    *order[k] = to_16(v);
  }
  if (layout != date_layout::kTimeOnly) {
    if (time.year > 1900)
      time.year = int16_t(time.year - 1900);
    else if (time.year < 80)
      time.year = int16_t(time.year + 100);
    time.month = int16_t(time.month - 1);
  }
  return 0;
}

void send_query(GpsLink& link, ReplyBuffer& reply, std::string_view body) {
  reply.blank();
  reply.chars[0] = kQueryHeader;
  reply.put(2, body);
  line_write(link.serial, link.config.gps_port, reply.trimmed());
}

LineResult read_reply(GpsLink& link, ReplyBuffer& reply) {
  return line_read(link.serial, link.config.gps_port, {reply.chars.data(), reply.chars.size()});
}

int reply_length(int16_t count) {
  constexpr int capacity = ReplyBuffer::kSize;
  if (count >= capacity) return capacity - 1;  // a full buffer keeps its last position
  return std::min(std::abs(int(count)), capacity - 1);
}

void end_reply(ReplyBuffer& reply, int16_t count, char c) { reply.chars[size_t(reply_length(count))] = c; }

void echo_reply(GpsLink& link, const ReplyBuffer& reply, int16_t mode, std::string_view command,
                std::string_view key, int16_t count) {
  if (mode != kGpsInteractive) return;
  ScreenBuffer& screen = link.console.screen;
  screen.go_to(command == key ? 13 : 14, 1);
  const int n = std::clamp(-int(count), 0, int(ReplyBuffer::kSize));
  screen.write_plain(reply.view().substr(0, size_t(n)));
  screen.go_to(11, 1);
}

}  // namespace morb
