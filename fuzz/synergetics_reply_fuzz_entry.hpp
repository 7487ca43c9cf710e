#pragma once
// Fuzz entry of the Synergetics replies other than the status lines: any bytes as
// the transmitter's answers to the mode query, the drain, a command, the power-on
// resets, the set-up and the buffer selection. The first byte chooses the
// dialogue; the rest, split at each 0xFF, is one answer per command the program
// ends (CR, ESC or ETX). Shared by the libFuzzer target and the normal test that
// replays the seeds.
// Beyond "no fault": the dialogue ends within its waits, its status is one it
// may give, the port is closed or left open as the dialogue says, and only a
// mode line of "R" or "S" changes the transmitter state.
#include <cstdint>
#include <deque>
#include <string_view>

#include "devices/line_helpers.hpp"
#include "goes/goes_open_port.hpp"
#include "goes/synergetics_line.hpp"
#include "goes/synergetics_message.hpp"
#include "goes/synergetics_power_on.hpp"
#include "goes/synergetics_setup.hpp"
#include "sutron_fuzz_entry.hpp"

namespace morb::fuzz {

// The scripted line answering every command in turn.
class RepliesLine : public ScriptedLine {
 public:
  std::deque<std::string_view> replies;
  bool write(uint8_t ch) override {
    const bool ends_command =
        ch == synergetics::kCarriageReturn || ch == synergetics::kEscape || ch == synergetics::kEndOfText;
    if (ends_command && !replies.empty()) {
      queue(now_us + 20000, replies.front(), gap_us);
      replies.pop_front();
    }
    return true;
  }
};

// Far beyond the longest dialogue's waits (two rounds of resets, drains of 30 s).
constexpr int64_t kLongestDialogueUs = int64_t(30) * 60 * 1000000;
constexpr int16_t kUnmarkedState = 7;  // only a mode line changes it

// What one dialogue did.
struct ReplyOutcome {
  int dialogue = 0;  // 0 selection, 1 power-on, 2 set-up, 3 one command
  int16_t status = 5;
  bool port_open = false;
  int16_t transmitter_state = 0;
  int64_t took_us = 0;
};

inline ReplyOutcome run_synergetics_dialogue(const uint8_t* data, size_t size) {
  auto line = std::make_shared<RepliesLine>();
  line->gap_us = (data[0] & 0x80) ? 100 : 1000;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // The answer that is there when the port opens, then one per command.
  for (size_t cut; (cut = rest.find('\xff')) != std::string_view::npos; rest.remove_prefix(cut + 1))
    line->replies.push_back(rest.substr(0, cut));
  line->replies.push_back(rest);
  line->queue(1000, line->replies.front(), line->gap_us);
  line->replies.pop_front();

  ScriptedMorb bench(*line, true);
  Morb& m = bench.m;
  transmitter_on_port_0(m, kModelSynergetics, 1200, line);
  m.goes.transmitter_state = kUnmarkedState;

  TransmitterLink link = transmitter_link(m);
  ReplyOutcome o;
  o.dialogue = data[0] % 4;
  switch (o.dialogue) {
    case 0:
      o.status = value_of(synergetics_select_buffer(link, int16_t(1 + (data[0] >> 2) % 2)));
      break;
    case 1:
      o.status = value_of(synergetics_power_on(link));
      break;
    case 2:
      o.status = value_of(synergetics_setup(link));
      break;
    default:
      goes_open_port(link);
      o.status = value_of(synergetics_command(link, "ENTER.BATHY.TEXT"));
  }
  o.port_open = m.com.com_is_open(0);
  o.transmitter_state = m.goes.transmitter_state;
  o.took_us = line->now_us;
  return o;
}

inline bool synergetics_reply_fuzz_one(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  const ReplyOutcome o = run_synergetics_dialogue(data, size);
  if (o.took_us >= kLongestDialogueUs) return false;
  const int16_t state = o.transmitter_state;
  // A command's status is the result of the last line read: a count, or the time-out.
  if (o.dialogue == 3) return (o.status >= 0 || o.status == kLineTimeout) && state == kUnmarkedState;
  if (o.status != 0 && o.status != -1) return false;
  if (state != kUnmarkedState && state != kTransmitterEnabled && state != kTransmitterNotEnabled) return false;
  // Only the selection leaves the port open, and only in run mode.
  if (o.status == 0 && o.port_open != (o.dialogue == 0)) return false;
  return o.status != 0 || o.dialogue != 0 || state == kTransmitterEnabled;
}

}  // namespace morb::fuzz
