#include "goes/synergetics_setup.hpp"

#include "program/morb.hpp"
#include "console/prompts.hpp"
#include "base/command_text.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/sutron_setup.hpp"
#include "goes/synergetics_line.hpp"
#include "base/clock_convert.hpp"
#include "base/number_fields.hpp"
#include "base/time_text.hpp"

namespace morb {

namespace {

using namespace synergetics;

// The clock is set only below second 52, so that the second sent (four ahead)
// stays in the same minute.
constexpr int kClockLatestSecond = 51;
constexpr int kClockLeadSeconds = 4;
constexpr int kYearOfCenturyZero = 96;  // sent for 2000: the transmitter takes no year 00
constexpr int kAnswerLines = 3;         // read after "R" and listed
inline constexpr std::string_view kUnusedSlotId = "XXXXXXXX";

std::string two_digits(int v) { return format_int_field(v, 2, 2); }

void command(Morb& m, std::string_view text, int16_t& status) {
  m.line_buffer.blank();
  m.line_buffer.put(1, text);
  synergetics_command(m, status);
}

// Sleeps second by second until the PC clock reads at least seconds. A target
// already passed (a slow answer to the clock line) is not waited for again a
// minute later: the transmitter clock would start a minute late.
void wait_for_pc_seconds(Morb& m, int32_t seconds) {
  ClockRecord& c = m.clock_record;
  for (pc_clock_now(m.pf.clock, c.pc_seconds, c.pc_time); c.pc_seconds < seconds;
       pc_clock_now(m.pf.clock, c.pc_seconds, c.pc_time))
    sleep_to_next_second(m);
}

void set_transmitter_clock(Morb& m, int16_t& status) {
  ClockRecord& c = m.clock_record;
  for (pc_clock_now(m.pf.clock, c.pc_seconds, c.pc_time); c.pc_time.second > kClockLatestSecond;
       pc_clock_now(m.pf.clock, c.pc_seconds, c.pc_time))
    sleep_to_next_second(m);
  BrokenDownTime start = c.pc_time;
  start.second = int16_t(start.second + kClockLeadSeconds);
  const int32_t start_seconds = c.pc_seconds + kClockLeadSeconds;
  command(m, synergetics_clock_line(start), status);
  // "S" starts the transmitter clock at the time of the clock line.
  wait_for_pc_seconds(m, start_seconds);
  command(m, "S", status);
}

// From the mode the first query found: into set-up mode when running, then the
// mode asked again.
bool in_setup_mode(Morb& m, char mode, int16_t& status) {
  if (mode == kRunMode) synergetics_enter_setup(m, status);
  synergetics_mode(m, mode, status);
  if (status == 0 && mode == kSetupMode) return true;
  if (status == 0) {
    m.console.listing.write_line("");
    m.console.listing.write_line(" GOES did not go to SETUP mode.");
    m.console.listing.write_line("");
  }
  synergetics_drain(m, status);
  return false;
}

}  // namespace

std::array<SynergeticsSlot, 2> synergetics_slots(GoesConfig& g) {
  return {{{'B', "BATHY.OFF", g.bathy_id, g.bathy_channel, g.bathy_preamble, g.bathy_interval,
            g.bathy_time, g.bathy_enabled},
           {'M', "MET.OFF", g.met_id, g.met_channel, g.met_preamble, g.met_interval, g.met_time,
            g.met_enabled}}};
}

std::vector<std::string> synergetics_slot_commands(const SynergeticsSlot& s) {
  std::vector<std::string> out;
  const std::string letter(1, s.letter);
  if (trim_right(s.id) != kUnusedSlotId && s.channel >= 0 && s.interval > 0 && s.time >= 0) {
    std::string id = command_safe(s.id.substr(0, 8));
    id.resize(8, ' ');
    out.push_back("I" + letter + " " + id);
    out.push_back(format_int_field(s.channel, 3, 3) + " C" + letter);
    out.push_back(format_int_field(s.preamble, 1, 1) + " P" + letter);
    out.push_back(format_spaced(s.interval) + " F" + letter);
    out.push_back(format_spaced(s.time) + " A" + letter);
  }
  if (s.enabled == 0) out.emplace_back(s.off_command);
  return out;
}

std::string synergetics_clock_line(const BrokenDownTime& t) {
  int year = t.year % 100;
  if (year == 0) year = kYearOfCenturyZero;
  std::string out;
  for (int v : {year, t.month + 1, int(t.day), int(t.hour), int(t.minute), int(t.second)})
    out += two_digits(v) + " ";
  return out + "T";
}

void synergetics_setup(Morb& m, int16_t& status) {
  GoesConfig& g = m.goes;
  goes_open_port(m);
  char mode = ' ';
  synergetics_mode(m, mode, status);
  // Any failure is -1 here: goes_initialise takes every other status for success.
  if (status != 0 || !in_setup_mode(m, mode, status)) {
    status = kFailed;
    m.com.com_close(g.port, 0);
    return;
  }
  for (const SynergeticsSlot& slot : synergetics_slots(g))
    for (const std::string& line : synergetics_slot_commands(slot)) command(m, line, status);

  set_transmitter_clock(m, status);
  command(m, "R", status);
  for (int i = 0; i < kAnswerLines; ++i) {
    synergetics_read_line(m, m.line_buffer.chars, status);
    m.console.listing.write_line(m.line_buffer.trimmed());
  }
  delay_ms(m.pf.clock, m.system.message_delay_ms());
  status = 0;
  m.com.com_close(g.port, 0);
}

}  // namespace morb
