#pragma once
// A Morb in virtual time whose transmitter port 0 is the simulator's own model
// (SimPeer), set up as the real-time rig sets up a Morb on goes-sim's terminal:
// the sample Sutron link and the usable buffer sizes. Nobody types; waiting for a
// key lets virtual time pass.
#include <memory>
#include <string>
#include <vector>

#include "goes/goes_test_rig.hpp"
#include "support/sim_peer.hpp"

namespace morb::test {

struct SimPeerRig {
  explicit SimPeerRig(const std::vector<std::string>& sim_args)
      : peer(SimPeer::attach(goes.rig.clock, sim_args)) {
    morb.com.plug(0x3F8, peer);
    goes.rig.keyboard.idle_ok = true;
    morb.goes.bathy_physical_buffer_size = kBathyUsableSize;
    morb.goes.met_physical_buffer_size = kMetUsableSize;
  }

  GoesRig goes;
  Morb& morb = goes.morb();
  TransmitterLink& link = goes.link();
  FakeClock& clock = goes.rig.clock;
  ScreenBuffer& screen = goes.rig.screen;
  FakePrinter& printer = goes.rig.printer;
  std::shared_ptr<SimPeer> peer;
  SimPeer& sim = *peer;
};

}  // namespace morb::test
