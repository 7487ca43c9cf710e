#pragma once
// What the Synergetics simulator tests share, in real time against goes-sim and in
// virtual time against its model in-process: the simulator's options and the
// program set up for a Synergetics transmitter.
#include <cstdint>
#include <string>
#include <vector>

#include "program/morb.hpp"

namespace morb::test {

// The Synergetics model with a short reset, then args.
inline std::vector<std::string> synergetics_sim_args(std::vector<std::string> args) {
  args.insert(args.begin(), {"--model", "synergetics", "--reset-delay", "100"});
  return args;
}

// A Synergetics transmitter on port 0, the trace on the printer, the listing on the screen.
inline void set_up_synergetics(Morb& morb, std::string access_word) {
  morb.settings.access_word = std::move(access_word);
  GoesConfig& g = morb.goes;
  g.model = kModelSynergetics;
  g.name = "SYNERGETICS         ";
  morb.console.trace.open(ChannelDevice::Printer);
  morb.console.listing.open(ChannelDevice::Screen);
}

// Both slots transmit once a day, their next time an hour or two after utc_s, so
// no transmit window is near while the test runs.
inline void set_up_daily_slots(GoesConfig& g, int64_t utc_s) {
  const int32_t hour = int32_t(utc_s % 86400 / 3600);
  g.slots = {MessageSlot{"1234ABCD", 97, 0, 240000, (hour + 1) % 24 * 10000 + 1500, 1},
             MessageSlot{"XXXXXXXX", 101, 1, 240000, (hour + 2) % 24 * 10000, 0}};
}

}  // namespace morb::test
