#include "gps/gps_reading.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

#include "devices/line_helpers.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "base/pc_clock_set.hpp"
#include "goes/gps_clock_link.hpp"
#include "gps/receiver_card.hpp"
#include "gps/receiver_kind.hpp"

namespace morb {

namespace {

constexpr int16_t kFirstSerialKind = 2;  // kinds from here on talk over a serial port
constexpr int16_t kCardKind = 1;
constexpr int kSentenceTries = 10;
constexpr int kReadsUntilDollar = 50;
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

void write_normal_at(Morb& m, int row, int col, std::string_view text) {
  m.pf.screen.write_at(row, col, text, m.console.colours.fg, m.console.colours.bg);
}

// Why the receiver could not be reached at all, when the platform knows.
std::string device_error(const Morb& m) {
  if (m.gps.gps_kind == kCardKind) return m.io.error(uint16_t(m.gps.gps_card_base));
  if (m.gps.gps_kind >= kFirstSerialKind) return m.com.com_error(m.gps.gps_port);
  return {};
}

void echo_sentence(Morb& m, const GpsSentence& sentence) {
  ScreenBuffer& screen = m.pf.screen;
  int row = 0, col = 0;
  screen.where(row, col);
  screen.go_to(m.gps_echo_row, 1);
  screen.write_plain(std::string_view(sentence.data(), sentence.size()));
  m.gps_echo_row = int16_t(m.gps_echo_row >= kLastEchoRow ? kFirstEchoRow : m.gps_echo_row + 1);
  screen.go_to(row, col);
}

class QuietGpsClock : public GpsClockLink {
 public:
  void set_clock_quietly(Morb& m) override {
    int16_t status = 0;
    gps_open(m, status);
    gps_set_clock(m, kGpsQuiet, status);
    gps_close(m);
  }
  // A usable fix in the last reading: the receiver's time was taken.
  bool took_time(const Morb& m) const override { return m.gps_fix > 0; }
};

}  // namespace

void gps_open(Morb& m, int16_t& status) {
  GpsConfig& g = m.gps;
  if (g.gps_kind < kFirstSerialKind) return;
  if (g.gps_port_open) {
    status = 0;
    return;
  }
  if (g.gps_port == 1 && g.gps_board_channel >= 1) m.com.com_select_board_channel(g.gps_board_channel);
  m.com.com_set_line(g.gps_port, g.gps_rate, g.gps_parity, g.gps_stop_bits, g.gps_data_bits, status);
  m.com.com_open(g.gps_port);
  m.com.com_set_dtr(g.gps_port, 1);
  g.gps_port_open = true;
  if (status != 0) gps_close(m);
}

void gps_close(Morb& m) {
  GpsConfig& g = m.gps;
  if (g.gps_kind >= kFirstSerialKind && g.gps_port_open) {
    m.com.com_close(g.gps_port, 0);
    g.gps_port_open = false;
  }
}

void gps_set_clock(Morb& m, int16_t mode, int16_t& status) {
  show_banner(m.console);
  show_esc_hint(m.console, esc_hint::kExit);
  std::string name = m.gps.gps_name;
  name.resize(kGpsNameLength, ' ');
  write_normal_at(m, 7, 1, std::string(kGettingText) + name);
  gps_read_fix(m, mode, status);
  if (status <= kLineTimeout) {
    write_normal_at(m, 9, 1, kFailedText);
    if (const std::string why = device_error(m); !why.empty()) write_normal_at(m, 10, 1, why);
    if (mode == kGpsInteractive) show_message(m.console, " ", 0, 1);
  } else if (m.gps_clock_set && m.console.pc_clock.kept_externally()) {
    // The clock's difference stands where its setting would be; time to read it.
    if (mode != kGpsQuiet) delay_ms(m.pf.clock, m.system.message_delay_ms());
  } else if (m.gps_clock_set && m.clock_record.pc_seconds == m.clock_record.work_seconds &&
             mode != kGpsQuiet) {
    write_normal_at(m, 7, 65, kClockSetText);
    delay_ms(m.pf.clock, m.system.message_delay_ms());
  }
  clear_esc_hint(m.console);
}

void gps_read_fix(Morb& m, int16_t mode, int16_t& status) {
  ClockRecord& c = m.clock_record;
  m.gps_fix = 0;
  m.gps_clock_set = false;
  c.work_time.year = 0;
  const int64_t started_us = m.pf.clock.monotonic_us();
  for (;;) {
    pc_clock_now(m.pf.clock, c.pc_seconds, c.pc_time);
    const bool whole = receiver_of(m.gps.gps_kind).read_time(m, mode, status);
    if (!whole || m.gps_fix <= 0 || status <= kLineTimeout) break;
    if (int64_t(m.gps_last_time) + kPlausibleLagS >= c.pc_seconds) {
      m.gps_clock_set = set_pc_clock_from_record(m.console.pc_clock, m.clock_record);
      return;
    }
    if (mode == kGpsQuiet && m.pf.clock.monotonic_us() - started_us >= kQuietAttemptsUs) {
      m.gps_fix = 0;
      break;
    }
  }
  m.position.latitude = 0.0f;
  m.position.longitude = 0.0f;
}

void gps_read_sentence(Morb& m, std::string_view id, GpsSentence& sentence, int16_t& count,
                       int16_t mode) {
  const std::span<char> line(sentence.data(), sentence.size());
  for (int tries = 0; tries < kSentenceTries; ++tries) {
    size_t received = 0;
    if (m.gps.gps_kind == kCardKind) {
      card_read_line(m, line, count);
      received = size_t(std::abs(int(count)));
    } else {
      for (int r = 0; r < kReadsUntilDollar; ++r) {
        line_read(m.serial, m.gps.gps_port, line, count);
        if (count <= kLineTimeout || sentence[0] == '$') break;
      }
      // A full buffer holds one character less than its capacity.
      received = count == int16_t(line.size()) ? line.size() - 1 : size_t(std::abs(int(count)));
    }
    if (count <= kLineTimeout) return;
    if (mode == kGpsInteractive) echo_sentence(m, sentence);
    if (std::string_view(sentence.data() + 1, id.size()) == id) {
      count = int16_t(std::abs(int(count)));
      // Two NULs end the text for the parsers, where the buffer has room for them.
      for (size_t i = received; i < received + 2 && i < sentence.size(); ++i) sentence[i] = '\0';
      return;
    }
  }
  count = 0;
}

GpsClockLink& gps_clock_link() {
  static QuietGpsClock link;
  return link;
}

}  // namespace morb
