#pragma once
// The transmitter rig with a Synergetics transmitter in place of the Sutron one:
// the scripted peer on port 0 in virtual time, no transmission due, the trace on
// the printer.
#include <memory>
#include <string>

#include "goes/goes_test_rig.hpp"
#include "goes/synergetics_peer.hpp"

namespace morb::test {

struct SynergeticsRig : GoesRig {
  explicit SynergeticsRig(std::string access_word = "KLOV*") {
    morb().settings.access_word = std::move(access_word);
    morb().goes.model = kModelSynergetics;
    morb().goes.name = "SYNERGETICS         ";
    morb().com.plug(0x3F8, peer->port);
  }
  int64_t now_us() { return rig.clock.monotonic_us(); }
  std::string written() const { return peer->port->written_text(); }

  // Hides the Sutron peer of the base, which stays unplugged.
  std::shared_ptr<SynergeticsPeer> peer = std::make_shared<SynergeticsPeer>(rig.clock);
};

}  // namespace morb::test
