#include "goes/transmitter_clock.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "base/clock_convert.hpp"
#include "base/pc_clock_set.hpp"
#include "base/transmission_log.hpp"
#include "devices/file_system.hpp"
#include "console/console_line.hpp"
#include "console/prompts.hpp"
#include "goes/gps_clock_link.hpp"
#include "goes/transmitter_link.hpp"
#include "devices/line_timing.hpp"

namespace morb {

int16_t transmitter_clock_difference(const BrokenDownTime& pc_time, int32_t transmitter_hhmmss) {
  constexpr int32_t kDay = 86400;
  const int32_t pc = pc_time.hour * 3600 + pc_time.minute * 60 + pc_time.second;
  const int32_t tx = transmitter_hhmmss / 10000 * 3600 + transmitter_hhmmss / 100 % 100 * 60 +
                     transmitter_hhmmss % 100;
  int32_t d = ((pc - tx) % kDay + kDay) % kDay;
  if (d > kDay / 2) d -= kDay;
  return int16_t(std::clamp(d, -32767, 32767));
}

bool transmitter_may_set_clock(const TransmitterLink& link) {
  return !link.system.gps_enabled() || link.gps_clock == nullptr || !link.gps_clock->took_time();
}

void adopt_transmitter_clock(TransmitterLink& link, ClockRecord& clock) {
  // A clock kept by its daemon shows its difference instead.
  if (!set_pc_clock_from_record(link.console.pc_clock, clock)) return;
  note_transmitter_clock(link, 0);  // the PC clock now runs with the transmitter's
  if (!link.console.pc_clock.kept_externally())
    console_line(link.console, " Setting PC clock from " + std::string(trim_right(link.goes.name)) + " clock.");
}

void note_transmitter_clock(TransmitterLink& link, int32_t difference_s) {
  link.transmitter_clock_seen = difference_s;
}

ClockSetting clock_setting_for(TransmitterLink& link, std::string_view model, int64_t bytes, int64_t named_us) {
  const LineSettings line = link.com().com_line(link.goes.port);
  return {model, named_us, char_time_us(line), line_time_us(line, bytes)};
}

void sleep_until_line_start(TransmitterLink& link, const ClockSetting& setting) {
  link.clock().sleep_us(setting.named_us - setting.line_us - link.clock().utc_us());
}

std::string clock_setting_text(const TransmitterLink& link, const ClockSetting& s) {
  BrokenDownTime named;
  seconds_to_utc(int32_t(s.named_us / 1000000), named);
  const std::string step =
      link.transmitter_clock_seen ? fmt::format("{:+}s", *link.transmitter_clock_seen) : "unknown";
  return fmt::format("CLOCK {} source=PC named={:02}:{:02}:{:02} char_ms={:.3f} line_ms={:.3f} step={}", s.model,
                     named.hour, named.minute, named.second, double(s.char_us) / 1000, double(s.line_us) / 1000,
                     step);
}

void log_clock_setting(TransmitterLink& link, const ClockSetting& setting) {
  const std::string text = clock_setting_text(link, setting);
  link.console.trace.write_line(" " + text);
  if (link.transmission_log.empty()) return;
  BrokenDownTime now;
  int32_t seconds = 0;
  pc_clock_now(link.clock(), seconds, now);
  append_transmission_log(posix_file_system(), link.transmission_log,
                          fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} {}\n", now.year + 1900, now.month + 1,
                                      now.day, now.hour, now.minute, now.second, text));
}

}  // namespace morb
