#include "goes/schedule.hpp"

#include <algorithm>
#include <string>

#include "base/clock_convert.hpp"
#include "base/time_text.hpp"
#include "console/prompts.hpp"
#include "goes/transmitter_link.hpp"

namespace morb {

namespace {
int32_t floor_mod(int32_t n, int32_t d) {
  const int32_t r = n % d;
  return r < 0 ? r + d : r;
}

// Seconds from now_of_day until the window of the slot at slot_hhmmss (one that
// holds now) has closed: its last second is slot + 75 s.
int32_t seconds_to_window_end(int32_t now_of_day, int32_t slot_hhmmss) {
  return floor_mod(hhmmss_to_seconds(slot_hhmmss) + kWindowAfterSeconds - now_of_day, kSecondsPerDay) + 1;
}

// Without an operator the window is waited out: a line says until when, then the
// run sleeps to the end of the latest window that holds now.
void wait_out_window(TransmitterLink& link, bool bathy_due, bool met_due) {
  const GoesConfig& g = link.goes;
  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(link.clock(), seconds, now);
  const int32_t now_of_day = now.hour * 3600 + now.minute * 60 + now.second;
  int32_t wait_s = 0;
  if (bathy_due) wait_s = seconds_to_window_end(now_of_day, g.bathy().time);
  if (met_due) wait_s = std::max(wait_s, seconds_to_window_end(now_of_day, g.met().time));
  link.screen().new_line();
  link.screen().write_plain("No operator: waiting until " + format_hms(seconds_to_hhmmss(now_of_day + wait_s)) +
                            ", the end of the transmit window.");
  link.clock().sleep_us(int64_t(wait_s) * 1000000);
}
}  // namespace

int32_t hhmmss_to_seconds(int32_t hhmmss) {
  return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

int32_t seconds_to_hhmmss(int32_t seconds) {
  const int32_t of_day = floor_mod(seconds, kSecondsPerDay);
  return of_day / 3600 * 10000 + of_day / 60 % 60 * 100 + of_day % 60;
}

// Remainder of truncating division, as on the coded numbers: for whole-hour
// intervals the same first slot as the HHMMSS arithmetic gives.
int32_t first_slot_of_day(int32_t time_hhmmss, int32_t interval_hhmmss) {
  return hhmmss_to_seconds(time_hhmmss) % hhmmss_to_seconds(interval_hhmmss);
}

int32_t bring_transmit_time_up_to_date(int32_t now_hhmmss, int32_t time_hhmmss,
                                       int32_t interval_hhmmss) {
  if (interval_hhmmss <= 0) return time_hhmmss;
  const int32_t interval = hhmmss_to_seconds(interval_hhmmss);
  const int32_t now = hhmmss_to_seconds(now_hhmmss);
  const int32_t first = first_slot_of_day(time_hhmmss, interval_hhmmss);
  int32_t t = now - now % interval + first;
  if (t < now) t += interval;
  if (t >= kSecondsPerDay) t = first;
  return seconds_to_hhmmss(t);
}

bool transmit_slot_at(int32_t now_of_day, int32_t& time_hhmmss, int32_t interval_hhmmss) {
  if (interval_hhmmss <= 0) return false;
  const int32_t interval = hhmmss_to_seconds(interval_hhmmss);
  const int32_t first = first_slot_of_day(time_hhmmss, interval_hhmmss);
  int32_t next = first;
  if (first <= now_of_day) {
    const int32_t latest = first + (now_of_day - first) / interval * interval;
    if (now_of_day - latest <= kWindowAfterSeconds) {
      time_hhmmss = seconds_to_hhmmss(latest);
      return true;
    }
    next = latest + interval;
  }
  time_hhmmss = seconds_to_hhmmss(next);  // past midnight: its time on the next day
  return next - now_of_day <= kWindowBeforeSeconds;
}

bool next_transmit_time(Clock& clock, int32_t& time_hhmmss, int32_t interval_hhmmss) {
  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(clock, seconds, now);
  const int32_t now_of_day = now.hour * 3600 + now.minute * 60 + now.second;
  return transmit_slot_at(now_of_day, time_hhmmss, interval_hhmmss);
}

void bring_slot_time_up_to_date(TransmitterLink& link, int32_t& time_hhmmss, int32_t interval_hhmmss) {
  int32_t seconds = 0;
  BrokenDownTime now;
  pc_clock_now(link.clock(), seconds, now);
  const int32_t now_hhmmss = now.hour * 10000 + now.minute * 100 + now.second;
  link.goes.transmitter_time = now_hhmmss;
  time_hhmmss = bring_transmit_time_up_to_date(now_hhmmss, time_hhmmss, interval_hhmmss);
}

void sleep_to_next_second(Clock& clock) {
  const int64_t us = clock.utc_us();
  clock.sleep_us(1000000 - ((us % 1000000) + 1000000) % 1000000);
}

Status transmit_window_wait(TransmitterLink& link) {
  GoesConfig& g = link.goes;
  for (;;) {
    // The met time is brought forward only when the bathy buffer is clear.
    const bool bathy_due = next_transmit_time(link.clock(), g.bathy().time, g.bathy().interval);
    const bool met_due = !bathy_due && next_transmit_time(link.clock(), g.met().time, g.met().interval);
    if (!bathy_due && !met_due) return kNoTransmissionDue;
    for (const std::string& line : {std::string("Waiting for completion of GOES transmission cycle.     "),
                                    "Next Bathy transmission is at " + format_hms(g.bathy().time),
                                    "Next Met   transmission is at " + format_hms(g.met().time)}) {
      link.screen().new_line();
      link.screen().write_plain(line);
    }
    if (link.console.unattended) {
      wait_out_window(link, bathy_due, met_due);
      continue;
    }
    if (ask_yes_no(link.console, "Do you want to abort set up at this time.")) {
      return kWindowAborted;
    }
    delay_ms(link.clock(), link.system.message_delay_ms());
  }
}

}  // namespace morb
