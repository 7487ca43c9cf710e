#include "goes/sutron_setup.hpp"

#include <fmt/format.h>

#include "program/morb.hpp"
#include "base/command_text.hpp"
#include "console/console_line.hpp"
#include "goes/schedule.hpp"
#include "goes/sutron_exchange.hpp"
#include "base/clock_convert.hpp"
#include "base/number_fields.hpp"
#include "base/time_text.hpp"

namespace morb {

namespace {

// The set-up waits for a second below 57 before it sets the clock, so that the
// second it sends (one ahead) never reaches the next minute.
constexpr int kClockLatestSecond = 56;

struct Slot {
  int buffer;
  const char* screen_line;
  const char* error_line;
  std::string& id;
  int16_t& channel;
  int16_t& preamble;
  int32_t& interval;
  int32_t& time;
  int16_t& enabled;
};

void set_up_slot(Morb& m, const Slot& s, int16_t& status) {
  console_line(m.console, s.screen_line);
  bring_slot_time_up_to_date(m, s.time, s.interval);
  m.line_buffer.put(1, sutron_buffer_line(s.buffer, s.id, s.time, s.interval, s.channel, s.preamble,
                                          s.enabled));
  sutron_exchange(m, m.line_buffer.view(), m.message.text.chars, status);
  if (status < 0) console_line(m.console, s.error_line);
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

void bring_slot_time_up_to_date(Morb& m, int32_t& time_hhmmss, int32_t interval_hhmmss) {
  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(m.pf.clock, seconds, now);
  const int32_t now_hhmmss = now.hour * 10000 + now.minute * 100 + now.second;
  m.goes.transmitter_time = now_hhmmss;
  time_hhmmss = bring_transmit_time_up_to_date(now_hhmmss, time_hhmmss, interval_hhmmss);
}

void sleep_to_next_second(Morb& m) {
  const int64_t us = m.pf.clock.utc_us();
  m.pf.clock.sleep_us(1000000 - ((us % 1000000) + 1000000) % 1000000);
}

void sutron_setup(Morb& m, int16_t& status) {
  GoesConfig& g = m.goes;
  auto fail = [&] {
    status = -1;
    m.com.com_close(g.port, 0);
  };
  transmit_window_wait(m, status);
  if (status != 0) return fail();

  console_line(m.console, " Starting port.  Transmitter lights should be flashing.");
  m.line_buffer.blank();
  m.line_buffer.put(1, "E0");
  sutron_exchange(m, m.line_buffer.view(), m.message.text.chars, status);
  if (status < 0) return fail();

  // A failed buffer set-up is shown and the set-up goes on.
  set_up_slot(m, {1, " Setting up bathy buffer.", " Bathy buffer setup error.", g.bathy_id,
                  g.bathy_channel, g.bathy_preamble, g.bathy_interval, g.bathy_time, g.bathy_enabled},
              status);
  set_up_slot(m, {2, " Setting up met buffer.", " Met buffer setup error.", g.met_id, g.met_channel,
                  g.met_preamble, g.met_interval, g.met_time, g.met_enabled},
              status);

  int32_t seconds = 0;
  BrokenDownTime now;
  for (pc_clock_now(m.pf.clock, seconds, now); now.second > kClockLatestSecond; pc_clock_now(m.pf.clock, seconds, now))
    sleep_to_next_second(m);
  m.line_buffer.blank();
  m.line_buffer.put(1, sutron_clock_line(now.hour, now.minute, now.second + 1));
  sutron_exchange(m, m.line_buffer.view(), m.message.text.chars, status);
  console_line(m.console, " Setting GOES clock.");
  if (status < 0) return fail();

  sutron_exchange(m, "G", m.line_buffer.chars, status);  // read back; the answer is not examined
  if (status < 0) return fail();

  console_line(m.console, " Clearing buffers.");
  sutron_exchange(m, "C1", m.line_buffer.chars, status);
  if (status < 0) return fail();
  sutron_exchange(m, "C2", m.line_buffer.chars, status);
  if (status < 0) return fail();

  m.line_buffer.blank();
  m.line_buffer.put(1, "E1");
  console_line(m.console, " Enabling transmitter.");
  sutron_exchange(m, m.line_buffer.view(), m.message.text.chars, status);
  if (status < 0) return fail();

  status = 0;
  m.com.com_close(g.port, 0);
}

}  // namespace morb
