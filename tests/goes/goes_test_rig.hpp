#pragma once
// A Morb with a Sutron transmitter on port 0 (the scripted peer, in virtual time)
// and the transmitter trace on the printer, where the tests read it.
#include <memory>
#include <string>

#include "goes/sutron_peer.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"

namespace morb::test {

struct GoesRig {
  explicit GoesRig(Settings settings = {}) : rig(std::move(settings)) {
    GoesConfig& g = morb().goes;
    sample_sutron_link(g);
    morb().com.plug(0x3F8, peer);
    morb().console.trace.open(ChannelDevice::Printer);
  }
  Morb& morb() { return rig.morb; }
  TransmitterLink& link() { return rig.link; }
  // Sets the PC clock (UTC) to the given time of day on 2026-12-31.
  void set_time_of_day(int h, int mi, int s, int64_t extra_us = 0) {
    rig.clock.set_utc((1798675200LL + h * 3600 + mi * 60 + s) * 1000000 + extra_us);
    rig.clock.set_count = 0;
  }
  std::string screen() const { return rig.screen.dump(); }
  std::string trace() const { return rig.printer.output; }

  Rig rig;
  std::shared_ptr<SutronPeer> peer = std::make_shared<SutronPeer>(rig.clock);
};

}  // namespace morb::test
