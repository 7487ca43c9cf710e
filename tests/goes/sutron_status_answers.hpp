#pragma once
// Answers of a Sutron transmitter to a complete status read: both slots set up,
// its clock at 14:05:11, enabled, with the given free room in its two buffers.
#include <cstdio>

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

}  // namespace morb::test
