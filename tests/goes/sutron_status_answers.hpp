#pragma once
// Answers of a Sutron transmitter to a complete status read: both slots set up,
// its clock at 14:05:11, enabled, with the given free room in its two buffers.
#include <cstdint>
#include <cstdio>

#include "goes/goes_test_rig.hpp"
#include "goes/sutron_peer.hpp"

namespace morb::test {

inline void answer_status_reads(SutronPeer& peer, int bathy_room, int met_room) {
  peer.answers["G"] = "14:05:11";
  peer.answers["S1"] = "112345678" "00:15:00" "03 00" "095" "1" "1";
  peer.answers["S2"] = "2ABCDEF01" "23:30:00" "01 00" "007" "0" "1";
  char b[64];
  std::snprintf(b, sizeof b, "125  0 45  312.5%3d%3d00 00 001", bathy_room, met_room);
  peer.answers["?"] = b;
}

// A rig ready to load a report: GOES enabled, the given message delay, standard
// buffer sizes, no trace, the PC clock at 14:05:10, the transmitter answering
// with the given room.
inline void ready_to_load(GoesRig& r, int16_t delay_ms, int bathy_room, int met_room) {
  Morb& m = r.morb();
  m.console.trace.close();
  m.system.word(9) = 1;  // goes_enabled
  m.system.word(6) = delay_ms;
  m.goes.bathy_physical_buffer_size = 500;
  m.goes.met_physical_buffer_size = 426;
  r.set_time_of_day(14, 5, 10);
  answer_status_reads(*r.peer, bathy_room, met_room);
}

}  // namespace morb::test
