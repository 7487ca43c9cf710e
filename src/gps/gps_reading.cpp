#include "gps/gps_reading.hpp"

#include <span>
#include <string>

#include "base/pc_clock_set.hpp"
#include "console/console.hpp"
#include "console/prompts.hpp"
#include "gps/gps_transport.hpp"
#include "gps/receiver_kind.hpp"

namespace morb {

namespace {

constexpr int kSentenceTries = 10;
constexpr int kFirstEchoRow = 2;
constexpr int kLastEchoRow = 6;
// The receiver time may lag the PC clock by this much and still set it.
constexpr int32_t kPlausibleLagS = 300;
// Quietly (the status read of an unattended report run) the attempts give up
// after this long, so a receiver whose clock is off can not hold the run for ever.
constexpr int64_t kQuietAttemptsUs = int64_t(300) * 1000000;

constexpr std::string_view kGettingText = "Getting GPS time and position from ";
constexpr std::string_view kFailedText = "GPS failed, is not tracking or user abort.  ";
constexpr std::string_view kClockSetText = "PC clock SET";

void write_normal_at(Console& con, int row, int col, std::string_view text) {
  con.screen.write_at(row, col, text, con.colours.fg, con.colours.bg);
}

void echo_sentence(GpsLink& link, const GpsSentence& sentence) {
  ScreenBuffer& screen = link.console.screen;
  int16_t& echo_row = link.state.echo_row;
  int row = 0, col = 0;
  screen.where(row, col);
  screen.go_to(echo_row, 1);
  screen.write_plain(std::string_view(sentence.data(), sentence.size()));
  echo_row = int16_t(echo_row >= kLastEchoRow ? kFirstEchoRow : echo_row + 1);
  screen.go_to(row, col);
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

}  // namespace

void gps_open(GpsLink& link, Status& status) { link.transport.open(link, status); }

void gps_close(GpsLink& link) { link.transport.close(link); }

void gps_set_clock(GpsLink& link, int16_t mode, Status& status) {
  Console& con = link.console;
  show_banner(con);
  show_esc_hint(con, esc_hint::kExit);
  std::string name = link.config.gps_name;
  name.resize(kGpsNameLength, ' ');
  write_normal_at(con, 7, 1, std::string(kGettingText) + name);
  gps_read_fix(link, mode, status);
  const ClockRecord& c = link.clock_record;
  if (gps_failed(status)) {
    write_normal_at(con, 9, 1, kFailedText);
    if (const std::string why = link.transport.device_error(link); !why.empty()) write_normal_at(con, 10, 1, why);
    if (mode == kGpsInteractive) show_message(con, " ", 0, 1);
  } else if (link.state.clock_set && con.pc_clock.kept_externally()) {
    // The clock's difference stands where its setting would be; time to read it.
    if (mode != kGpsQuiet) delay_ms(con.clock, con.system.message_delay_ms());
  } else if (link.state.clock_set && c.pc_seconds == c.work_seconds && mode != kGpsQuiet) {
    write_normal_at(con, 7, 65, kClockSetText);
    delay_ms(con.clock, con.system.message_delay_ms());
  }
  clear_esc_hint(con);
}

void gps_read_fix(GpsLink& link, int16_t mode, Status& status) {
  ClockRecord& c = link.clock_record;
  Clock& clock = link.console.clock;
  link.state.fix = 0;
  link.state.clock_set = false;
  c.work_time.year = 0;
  const GpsReceiver& receiver = link.receiver;
  const int64_t started_us = clock.monotonic_us();
  for (;;) {
    pc_clock_now(clock, c.pc_seconds, c.pc_time);
    const GpsFix fix = receiver.read(link, fix_so_far(link), mode, status);
    keep_fix(link, fix);
    if (!fix.time_read || fix.quality <= 0 || gps_failed(status)) break;
    if (int64_t(fix.receiver_time) + kPlausibleLagS >= c.pc_seconds) {
      link.state.clock_set = set_pc_clock_from_record(link.console.pc_clock, c);
      return;
    }
    if (mode == kGpsQuiet && clock.monotonic_us() - started_us >= kQuietAttemptsUs) {
      link.state.fix = 0;
      break;
    }
  }
  link.position.latitude = 0.0f;
  link.position.longitude = 0.0f;
}

void gps_read_sentence(GpsLink& link, std::string_view id, GpsSentence& sentence, int16_t& count,
                       int16_t mode) {
  const std::span<char> line(sentence.data(), sentence.size());
  for (int tries = 0; tries < kSentenceTries; ++tries) {
    size_t received = 0;
    link.transport.read_line(link, line, count, received);
    if (count <= kLineTimeout) return;
    if (mode == kGpsInteractive) echo_sentence(link, sentence);
    if (std::string_view(sentence.data() + 1, id.size()) == id) {
      count = int16_t(std::abs(int(count)));
      // Two NULs end the text for the parsers, where the buffer has room for them.
      for (size_t i = received; i < received + 2 && i < sentence.size(); ++i) sentence[i] = '\0';
      return;
    }
  }
  count = 0;
}

}  // namespace morb
