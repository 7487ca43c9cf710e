#include "goes/sutron_setup.hpp"

#include <fmt/format.h>

#include "goes/transmitter_link.hpp"
#include "base/command_text.hpp"
#include "console/console_line.hpp"
#include "goes/schedule.hpp"
#include "goes/sutron_exchange.hpp"
#include "goes/transmitter_clock.hpp"
#include "base/clock_convert.hpp"
#include "base/number_fields.hpp"
#include "base/time_text.hpp"

namespace morb {

namespace {

// The clock line never names second 58, 59 or 00: the old set-up took only a
// second below 57 and sent the next one, so the seconds it named ran from 1 to 57.
constexpr int kClockEarliestSecond = 1;
constexpr int kClockLatestSecond = 57;
constexpr int64_t kUsPerSecond = 1000000;

// The first second the set-clock line can still reach from now_us when it takes
// line_us on the line, and whose second is one the line may name.
int64_t clock_line_second(int64_t now_us, int64_t line_us) {
  int64_t second = (now_us + line_us + kUsPerSecond - 1) / kUsPerSecond;
  for (int s = int(second % 60); s < kClockEarliestSecond || s > kClockLatestSecond; s = int(second % 60))
    ++second;
  return second;
}

// Once the transmitter is ready: waits so that the set-clock line's carriage
// return is in at the start of the second it names, and gives the line.
std::string clock_line_on_the_second(TransmitterLink& link, ClockSetting& setting) {
  const int64_t bytes = int64_t(sutron_clock_line(0, 0, 0).size()) + 1;  // the same length for every time
  setting = clock_setting_for(link, "Sutron", bytes, 0);
  setting.named_us = clock_line_second(link.clock().utc_us(), setting.line_us) * kUsPerSecond;
  sleep_until_line_start(link, setting);
  BrokenDownTime named;
  seconds_to_utc(int32_t(setting.named_us / kUsPerSecond), named);
  return sutron_clock_line(named.hour, named.minute, named.second);
}

// One buffer's set-up line; its answer lands in reply and is not examined.
void set_up_slot(TransmitterLink& link, int buffer, MessageSlot& slot, std::string_view screen_line,
                 std::string_view error_line, std::span<char> reply) {
  console_line(link.console, screen_line);
  bring_slot_time_up_to_date(link, slot.time, slot.interval);
  const std::string line =
      sutron_buffer_line(buffer, slot.id, slot.time, slot.interval, slot.channel, slot.preamble, slot.enabled);
  if (sutron_exchange(link, line, reply) < 0) console_line(link.console, error_line);
}

}  // namespace

std::string sutron_buffer_line(int buffer, std::string_view id, int32_t time_hhmmss,
                               int32_t interval_hhmmss, int16_t channel, int16_t preamble,
                               int16_t enabled) {
  std::string out = "S" + std::to_string(buffer);
  std::string safe = command_safe(id.substr(0, 8));
  safe.resize(8, ' ');
  out += safe;
  out += format_spaced(time_hhmmss);
  out += format_spaced(interval_hhmmss).substr(0, 5);
  out += format_int_field(channel, 3, 3);
  out += format_int_field(preamble, 1, 1);
  out += format_int_field(enabled, 1, 1);
  return out;
}

std::string sutron_clock_line(int hour, int minute, int second) {
  return "G" + format_int_field(hour, 2, 2) + " " + format_int_field(minute, 2, 2) + " " +
         format_int_field(second, 2, 1);
}

Status sutron_setup(TransmitterLink& link) {
  GoesConfig& g = link.goes;
  // The answers are not examined; each command's answer has the room it always had.
  MessageText long_reply;
  LineBuffer short_reply;
  auto fail = [&] {
    link.com().com_close(g.port, 0);
    return Status::kFailed;
  };
  if (!ok(transmit_window_wait(link))) return fail();

  console_line(link.console, " Starting port.  Transmitter lights should be flashing.");
  if (sutron_exchange(link, "E0", long_reply.text.chars) < 0) return fail();

  // A failed buffer set-up is shown and the set-up goes on.
  set_up_slot(link, 1, g.bathy(), " Setting up bathy buffer.", " Bathy buffer setup error.",
              long_reply.text.chars);
  set_up_slot(link, 2, g.met(), " Setting up met buffer.", " Met buffer setup error.", long_reply.text.chars);

  ClockSetting setting;
  const ExchangeResult clock_set =
      sutron_exchange(link, [&] { return clock_line_on_the_second(link, setting); }, long_reply.text.chars);
  if (setting.named_us > 0) log_clock_setting(link, setting);
  console_line(link.console, " Setting GOES clock.");
  if (clock_set < 0) return fail();

  // Read back; the answer is not examined.
  if (sutron_exchange(link, "G", short_reply.chars) < 0) return fail();

  console_line(link.console, " Clearing buffers.");
  if (sutron_exchange(link, "C1", short_reply.chars) < 0) return fail();
  if (sutron_exchange(link, "C2", short_reply.chars) < 0) return fail();

  console_line(link.console, " Enabling transmitter.");
  if (sutron_exchange(link, "E1", long_reply.text.chars) < 0) return fail();

  link.com().com_close(g.port, 0);
  return Status::kOk;
}

}  // namespace morb
