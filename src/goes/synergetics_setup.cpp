#include "goes/synergetics_setup.hpp"

#include "goes/goes_config.hpp"
#include "goes/transmitter_link.hpp"
#include "console/prompts.hpp"
#include "base/command_text.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/schedule.hpp"
#include "goes/synergetics_line.hpp"
#include "goes/transmitter_clock.hpp"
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
inline constexpr std::string_view kStartCommand = "S";  // starts the clock set by the clock line

std::string two_digits(int v) { return format_int_field(v, 2, 2); }

// The answers of the set-up commands are not examined.
void command(TransmitterLink& link, std::string_view text) { synergetics_command(link, text); }

// The slot letters of the set-up commands and the lines that switch a slot off,
// by slot index.
struct SlotWords {
  char letter;
  std::string_view off_command;
};
constexpr std::array<SlotWords, 2> kSlotWords = {{{'B', "BATHY.OFF"}, {'M', "MET.OFF"}}};

void set_transmitter_clock(TransmitterLink& link) {
  ClockRecord c;
  for (pc_clock_now(link.clock(), c.pc_seconds, c.pc_time); c.pc_time.second > kClockLatestSecond;
       pc_clock_now(link.clock(), c.pc_seconds, c.pc_time))
    sleep_to_next_second(link.clock());
  BrokenDownTime start = c.pc_time;
  start.second = int16_t(start.second + kClockLeadSeconds);
  const int64_t start_us = int64_t(c.pc_seconds + kClockLeadSeconds) * 1000000;
  command(link, synergetics_clock_line(start));
  // "S" starts the transmitter clock at the time of the clock line: its carriage
  // return is to be in at that second. A start already passed (a slow answer to
  // the clock line) is not waited for again a minute later: the transmitter
  // clock would start a minute late; "S" goes at once.
  const ClockSetting setting = clock_setting_for(link, "Synergetics", int64_t(kStartCommand.size()) + 1, start_us);
  sleep_until_line_start(link, setting);
  command(link, kStartCommand);
  log_clock_setting(link, setting);
}

// From the mode the first query found: into set-up mode when running, then the
// mode asked again.
bool in_setup_mode(TransmitterLink& link, char mode) {
  if (mode == kRunMode) synergetics_enter_setup(link);
  const ModeAnswer now = synergetics_mode(link);
  if (ok(now.status) && now.mode == kSetupMode) return true;
  if (ok(now.status)) {
    link.console.listing.write_line("");
    link.console.listing.write_line(" GOES did not go to SETUP mode.");
    link.console.listing.write_line("");
  }
  synergetics_drain(link);
  return false;
}

}  // namespace

std::vector<std::string> synergetics_slot_commands(size_t slot_index, const MessageSlot& s) {
  std::vector<std::string> out;
  const SlotWords& words = kSlotWords[slot_index];
  const std::string letter(1, words.letter);
  if (trim_right(s.id) != kUnusedSlotId && s.channel >= 0 && s.interval > 0 && s.time >= 0) {
    std::string id = command_safe(s.id.substr(0, 8));
    id.resize(8, ' ');
    out.push_back("I" + letter + " " + id);
    out.push_back(format_int_field(s.channel, 3, 3) + " C" + letter);
    out.push_back(format_int_field(s.preamble, 1, 1) + " P" + letter);
    out.push_back(format_spaced(s.interval) + " F" + letter);
    out.push_back(format_spaced(s.time) + " A" + letter);
  }
  if (s.enabled == 0) out.emplace_back(words.off_command);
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

Status synergetics_setup(TransmitterLink& link) {
  GoesConfig& g = link.goes;
  goes_open_port(link);
  const ModeAnswer first = synergetics_mode(link);
  // Any failure is -1 here: goes_initialise takes every other status for success.
  if (!ok(first.status) || !in_setup_mode(link, first.mode)) {
    link.com().com_close(g.port, 0);
    return kFailed;
  }
  for (size_t i = 0; i < g.slots.size(); ++i)
    for (const std::string& line : synergetics_slot_commands(i, g.slots[i])) command(link, line);

  set_transmitter_clock(link);
  command(link, "R");
  for (int i = 0; i < kAnswerLines; ++i) {
    LineBuffer answer;
    synergetics_read_line(link, answer.chars);
    link.console.listing.write_line(answer.trimmed());
  }
  delay_ms(link.clock(), link.system.message_delay_ms());
  link.com().com_close(g.port, 0);
  return Status::kOk;
}

}  // namespace morb
