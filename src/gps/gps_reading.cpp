#include "gps/gps_reading.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include <fmt/format.h>

#include "base/pc_clock_set.hpp"
#include "base/transmission_log.hpp"
#include "devices/file_system.hpp"
#include "console/console.hpp"
#include "console/prompts.hpp"
#include "gps/clock_judgement.hpp"
#include "gps/gps_transport.hpp"
#include "gps/receiver_kind.hpp"

namespace morb {

namespace {

constexpr int kFirstEchoRow = 2;
constexpr int kLastEchoRow = 6;
constexpr int kFirstNoteRow = 11;
constexpr size_t kMaxNoteLines = 3;
constexpr size_t kScreenWidth = 80;

constexpr std::string_view kGettingText = "Getting GPS time and position from ";
constexpr std::string_view kFailedText = "GPS failed, is not tracking or user abort.  ";
constexpr std::string_view kClockSetText = "PC clock SET";

void write_normal_at(Console& con, int row, int col, std::string_view text) {
  con.screen.write_at(row, col, text, con.colours.fg, con.colours.bg);
}

// The fix of the next attempt starts from what the reading has so far.
GpsFix fix_so_far(const GpsLink& link) {
  const ClockRecord& c = link.clock_record;
  GpsFix f;
  f.time = c.work_time;
  f.seconds = c.work_seconds;
  f.calendar = c.pc_time;
  f.receiver_time = link.state.last_time;
  f.quality = link.state.fix;
  f.satellites = link.state.satellites;
  f.position = link.position;
  return f;
}

void keep_fix(GpsLink& link, const GpsFix& f) {
  ClockRecord& c = link.clock_record;
  c.work_time = f.time;
  c.work_seconds = f.seconds;
  c.pc_time = f.calendar;
  link.state.last_time = f.receiver_time;
  link.state.fix = f.quality;
  link.state.satellites = f.satellites;
  link.position = f.position;
}

constexpr int64_t kUsPerS = 1000000;

std::string date_time_text(int64_t seconds) {
  BrokenDownTime t;
  seconds_to_utc(int32_t(seconds), t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year + 1900, t.month + 1, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// "2026-12-31T12:00:00.146".
std::string exact_time_text(int64_t utc_us) {
  std::string text = date_time_text(floor_div(utc_us, kUsPerS));
  text[10] = 'T';
  return text + fmt::format(".{:03}", (utc_us - floor_div(utc_us, kUsPerS) * kUsPerS) / 1000);
}

std::string times_line(int64_t receiver_s, int64_t pc_s) {
  return "Receiver " + date_time_text(receiver_s) + "  PC " + date_time_text(pc_s) + "  difference " +
         std::to_string(receiver_s - pc_s) + " s";
}

std::vector<std::string> implausible_notes(int64_t receiver_s, int64_t pc_s) {
  return {"PC clock not set: the receiver time is not plausible.", times_line(receiver_s, pc_s)};
}

std::string rollover_note(int64_t receiver_s, int64_t corrected_s) {
  const int64_t weeks = (corrected_s - receiver_s) / (7 * 86400);
  return "Week roll-over: receiver date " + date_time_text(receiver_s).substr(0, 10) + " taken as " +
         date_time_text(corrected_s).substr(0, 10) + " (" + std::to_string(weeks) + " weeks on).";
}

// The platform's reason, in lines that fit the screen.
std::vector<std::string> refusal_notes(const std::string& why) {
  std::vector<std::string> lines = {"PC clock not set: the system refused to set it."};
  std::string_view rest = why.empty() ? std::string_view("No reason given.") : std::string_view(why);
  while (!rest.empty() && lines.size() < kMaxNoteLines) {
    size_t cut = rest.size();
    if (cut > kScreenWidth) {
      cut = rest.rfind(' ', kScreenWidth);
      if (cut == std::string_view::npos || cut == 0) cut = kScreenWidth;
    }
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  return lines;
}

std::vector<std::string> failure_notes(Status status, const std::vector<std::string>& refused) {
  std::vector<std::string> lines = {status == kGpsEscape ? "PC clock not set: the reading was ended with ESC."
                                                         : "PC clock not set: the receiver is silent."};
  // Why the attempts went on, when a time had been read.
  if (refused.size() > 1) lines.push_back(refused[1]);
  return lines;
}

// One line for each setting of the PC clock, in the trace and the transmission
// log: where the time came from, the time read, the line time and the receiver
// delay allowed for, the step.
void log_setting(GpsLink& link, const GpsFix& fix, int64_t set_us, int64_t step_us) {
  const int64_t offset_us = fix.anchor_mono_us != 0 ? fix.offset_us : 0;
  const int64_t read_us = fix.anchor_mono_us != 0 ? fix.anchor_utc_us - offset_us : set_us;
  const std::string words =
      fmt::format("source={} read={} line_ms={:.1f} offset_ms={} step_s={:+.3f}",
                  fix.source.empty() ? "GPS" : fix.source, exact_time_text(read_us), double(fix.line_us) / 1000.0,
                  offset_us / 1000, double(step_us) / 1e6);
  link.console.trace.write_line(" GPS: PC clock set: " + words);
  if (!link.transmission_log.empty())
    append_transmission_log(posix_file_system(), link.transmission_log,
                            date_time_text(floor_div(set_us, kUsPerS)) + " CLOCK " + words + "\n");
}

// "1 day", "36 hours", "90 s".
std::string step_bound_text(int64_t s) {
  if (s % 86400 == 0) return std::to_string(s / 86400) + (s == 86400 ? " day" : " days");
  if (s % 3600 == 0) return std::to_string(s / 3600) + " hours";
  return std::to_string(s) + " s";
}

// Lines on rows 11 to 13, each over the whole row; the cursor stays where it was.
void show_lines(Console& con, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  int row = 0, col = 0;
  con.screen.where(row, col);
  for (size_t i = 0; i < kMaxNoteLines; ++i) {
    std::string text = i < lines.size() ? lines[i].substr(0, kScreenWidth) : std::string();
    text.resize(kScreenWidth, ' ');
    write_normal_at(con, kFirstNoteRow + int(i), 1, text);
  }
  con.screen.go_to(row, col);
}

// A step beyond the bound, shown with both times: the operator's Y takes it.
bool operator_takes_step(Console& con, int64_t receiver_s, int64_t pc_s, int64_t bound_s) {
  show_lines(con, {"The receiver time is more than " + step_bound_text(bound_s) + " ahead of the PC clock.",
                   times_line(receiver_s, pc_s)});
  con.screen.go_to(kFirstNoteRow + 2, 1);
  return ask_yes_no(con, "Set the PC clock to the receiver time");
}

// The lines on the screen, over what an earlier attempt showed there; quietly
// also in the trace and, when the clock was not set, for the end of the run.
void tell(GpsLink& link, int16_t mode, const std::vector<std::string>& lines) {
  Console& con = link.console;
  if (mode == kGpsInteractive) {
    // Over what an earlier attempt said, so that no refusal stands beside a setting.
    if (link.notes_shown && lines.empty()) show_lines(con, {""});
    show_lines(con, lines);
    return;
  }
  if (lines.empty()) return;
  show_lines(con, lines);
  for (const std::string& l : lines) con.trace.write_line(" GPS: " + l);
  if (!link.state.clock_set) {
    for (const std::string& l : lines) con.keep_after_screen(l);
    delay_ms(con.clock, con.system.message_delay_ms());
  }
}

}  // namespace

void gps_echo(GpsLink& link, std::string_view text) {
  ScreenBuffer& screen = link.console.screen;
  int16_t& echo_row = link.state.echo_row;
  int row = 0, col = 0;
  screen.where(row, col);
  screen.go_to(echo_row, 1);
  // The whole row and no more: the next row keeps its first characters.
  std::string shown(text.substr(0, std::min(text.size(), kScreenWidth)));
  shown.resize(kScreenWidth, ' ');
  screen.write_plain(shown);
  echo_row = int16_t(echo_row >= kLastEchoRow ? kFirstEchoRow : echo_row + 1);
  screen.go_to(row, col);
}

void gps_open(GpsLink& link, Status& status) { link.transport.open(link, status); }

void gps_close(GpsLink& link) { link.transport.close(link); }

void gps_set_clock(GpsLink& link, int16_t mode, Status& status) {
  Console& con = link.console;
  show_banner(con);
  show_esc_hint(con, esc_hint::kExit);
  std::string name = link.config.gps_name;
  name.resize(kGpsNameLength, ' ');
  write_normal_at(con, 7, 1, std::string(kGettingText) + name);
  const std::vector<std::string> notes = gps_read_fix(link, mode, status);
  const ClockRecord& c = link.clock_record;
  if (gps_failed(status)) {
    write_normal_at(con, 9, 1, kFailedText);
    if (const std::string why = link.transport.device_error(link); !why.empty()) write_normal_at(con, 10, 1, why);
  }
  tell(link, mode, notes);
  if (link.state.clock_set && con.pc_clock.kept_externally()) {
    // The clock's difference stands where its setting would be; time to read it.
    if (mode != kGpsQuiet) delay_ms(con.clock, con.system.message_delay_ms());
  } else if (link.state.clock_set && c.pc_seconds == c.work_seconds && mode != kGpsQuiet) {
    write_normal_at(con, 7, 65, kClockSetText);
    delay_ms(con.clock, con.system.message_delay_ms());
  } else if (!link.state.clock_set && mode == kGpsInteractive) {
    // The key prompt under the failure text, or under the lines that say why.
    if (!gps_failed(status)) con.screen.go_to(kFirstNoteRow + int(std::min(notes.size(), kMaxNoteLines)), 1);
    show_message(con, " ", 0, 1);
  }
  clear_esc_hint(con);
}

std::vector<std::string> gps_read_fix(GpsLink& link, int16_t mode, Status& status) {
  ClockRecord& c = link.clock_record;
  Clock& clock = link.console.clock;
  link.state.fix = 0;
  link.state.clock_set = false;
  link.state.step_refused = false;
  c.work_time.year = 0;
  const GpsReceiver& receiver = link.receiver;
  std::vector<std::string> notes;
  auto not_set = [&](std::vector<std::string> why) {
    if (ok(status)) status = kGpsNotSet;
    return why;
  };
  if (!receiver.reads_anything()) {
    link.position.latitude = 0.0f;
    link.position.longitude = 0.0f;
    return not_set({"PC clock not set: receiver kind " + std::to_string(link.config.gps_kind) +
                    " reads nothing."});
  }
  const GpsReadingLimits& limits = link.limits;
  const int32_t reading_s = mode == kGpsInteractive ? limits.interactive_reading_s : limits.quiet_reading_s;
  link.ends_us = clock.monotonic_us() + int64_t(reading_s) * 1000000;
  link.card_last_at_us = clock.monotonic_us();
  std::vector<std::string> refused;  // why the last attempt's time was not taken
  for (;;) {
    pc_clock_now(clock, c.pc_seconds, c.pc_time);
    GpsFix before = fix_so_far(link);
    before.refused = refused;
    const GpsFix fix = receiver.read(link, std::move(before), mode, status);
    keep_fix(link, fix);
    if (gps_failed(status)) {
      notes = fix.trouble.empty() ? failure_notes(status, refused) : fix.trouble;
      break;
    }
    if (!fix.trouble.empty()) {
      notes = not_set(fix.trouble);
      break;
    }
    if (!fix.time_read || fix.quality <= 0) {
      notes = not_set({!fix.time_read ? "PC clock not set: the receiver's reply did not fit its layout."
                                      : "PC clock not set: the receiver has no usable fix."});
      break;
    }
    // Judged against the PC clock as it is now: a reading may have taken a while.
    int32_t pc_now_s = 0;
    BrokenDownTime pc_now;
    pc_clock_now(clock, pc_now_s, pc_now);
    c.pc_seconds = pc_now_s;
    // A time known finer than the second is carried on to the moment it is judged
    // and set; whole 1024-week periods corrected are added to it.
    const bool exact = fix.anchor_mono_us != 0;
    int64_t correction_s = 0;
    auto exact_us = [&] { return fix.anchor_utc_us + (clock.monotonic_us() - fix.anchor_mono_us) + correction_s * kUsPerS; };
    int64_t to_set = exact ? floor_div(exact_us(), kUsPerS) : seconds_to_set(c.work_time, c.pc_time);
    std::vector<std::string> taken;
    if (!fix.sentences_used.empty())
      taken.push_back("Time read from " + fix.sentences_used + ".");
    const Step step = judge_step(to_set, c.pc_seconds);
    bool take = step != Step::kBehind;
    if (step == Step::kBehind) {
      if (const auto corrected = week_rollover_corrected(to_set, c.pc_seconds)) {
        taken.insert(taken.begin(), rollover_note(to_set, *corrected));
        correction_s = *corrected - to_set;
        to_set = *corrected;
        seconds_to_utc(int32_t(to_set), c.work_time);
        take = true;
      } else {
        refused = implausible_notes(to_set, c.pc_seconds);
      }
    }
    // A time refused by a bound ends the reading: the receiver will not improve,
    // and its fix did not take the time.
    if (take && to_set < limits.earliest_utc_s) {
      link.state.fix = 0;
      notes = not_set({"PC clock not set: the receiver's date lies before the build (" +
                           date_time_text(limits.earliest_utc_s).substr(0, 10) + ").",
                       times_line(to_set, c.pc_seconds)});
      break;
    }
    if (take && to_set - c.pc_seconds > limits.step_bound_s) {
      const int64_t read_us = clock.monotonic_us();
      link.notes_shown = link.notes_shown || mode == kGpsInteractive;
      if (mode != kGpsInteractive) {
        link.state.step_refused = true;
        link.state.refused_step_s = to_set - c.pc_seconds;
      }
      if (mode != kGpsInteractive || !operator_takes_step(link.console, to_set, c.pc_seconds, limits.step_bound_s)) {
        link.state.fix = 0;
        notes = not_set({mode == kGpsInteractive
                             ? "PC clock not set: the operator kept the PC clock."
                             : "PC clock not set: a step ahead of more than " + step_bound_text(limits.step_bound_s) +
                                   " is not taken unasked.",
                         times_line(to_set, c.pc_seconds)});
        break;
      }
      // The receiver's time moved on while the operator read the question.
      to_set += (clock.monotonic_us() - read_us + 500000) / 1000000;
      seconds_to_utc(int32_t(to_set), c.work_time);
      pc_clock_now(clock, c.pc_seconds, pc_now);
    }
    if (take) {
      if (near_midnight(c.pc_time))
        return not_set({"PC clock not set: within two minutes of midnight (23:58 to 00:02)."});
      const int64_t before_us = clock.utc_us();
      int64_t set_us = exact ? exact_us() : 0;
      link.state.clock_set = exact ? set_pc_clock_exactly(link.console.pc_clock, c, set_us)
                                   : set_pc_clock_from_record(link.console.pc_clock, c);
      if (!link.state.clock_set) return not_set(refusal_notes(clock.error_text()));
      if (!exact) set_us = int64_t(c.work_seconds) * kUsPerS;
      log_setting(link, fix, set_us, set_us - before_us);
      return taken;
    }
    if (mode == kGpsInteractive) {
      show_lines(link.console, refused);
      link.notes_shown = true;
    }
    if (clock.monotonic_us() >= link.ends_us) {
      link.state.fix = 0;
      notes = not_set(refused);
      break;
    }
  }
  link.position.latitude = 0.0f;
  link.position.longitude = 0.0f;
  return notes;
}

bool gps_take_confirmed_step(GpsLink& link, int64_t transmitter_ahead_s) {
  GpsState& state = link.state;
  if (!state.step_refused || std::llabs(state.refused_step_s - transmitter_ahead_s) > kAgreeWithinS) return false;
  state.step_refused = false;
  ClockRecord& c = link.clock_record;
  pc_clock_now(link.console.clock, c.pc_seconds, c.pc_time);
  if (near_midnight(c.pc_time)) return false;
  const int64_t receiver_now = c.pc_seconds + state.refused_step_s;
  seconds_to_utc(int32_t(receiver_now), c.work_time);
  state.clock_set = set_pc_clock_from_record(link.console.pc_clock, c);
  if (!state.clock_set) return false;
  state.fix = 1;
  state.last_time = int32_t(receiver_now);
  link.console.trace.write_line(" GPS: The transmitter clock confirms the receiver's step ahead: PC clock set.");
  return true;
}

}  // namespace morb
