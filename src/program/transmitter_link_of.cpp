#include "program/transmitter_link_of.hpp"

#include "base/transmission_log.hpp"
#include "program/morb.hpp"

namespace morb {

TransmitterLink transmitter_link(Morb& m) {
  return TransmitterLink{m.goes, m.serial, m.console, m.system, m.settings.access_word, m.gps_clock,
                         m.transmitter_clock_seen, m.pf.paths.resolve(kTransmissionLogName), {}};
}

}  // namespace morb
