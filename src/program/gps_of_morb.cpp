#include "program/gps_of_morb.hpp"

#include "base/transmission_log.hpp"
#include "goes/gps_clock_link.hpp"
#include "gps/gps_reading.hpp"
#include "gps/gps_transport.hpp"
#include "gps/receiver_gpsd.hpp"
#include "gps/receiver_kind.hpp"
#include "program/morb.hpp"

namespace morb {

GpsLink gps_link_of(Morb& m) {
  // gpsd stands in for every kind that reads a receiver.
  const GpsReceiver& kind = receiver_of(m.gps.gps_kind);
  const bool gpsd = m.gpsd != nullptr && kind.reads_anything();
  return GpsLink{m.gps,
                 gpsd ? gpsd_transport() : transport_of(m.gps.gps_kind),
                 gpsd ? gpsd_receiver() : kind,
                 m.serial,
                 m.io,
                 m.console,
                 m.clock_record,
                 m.position,
                 m.gps_state,
                 gpsd ? m.gpsd.get() : nullptr,
                 m.gps_limits,
                 0,
                 false,
                 m.pf.paths.resolve(kTransmissionLogName),
                 m.settings.gps.offset_ms,
                 0};
}

Status gps_open(Morb& m, Status incoming) {
  GpsLink link = gps_link_of(m);
  Status status = incoming;
  gps_open(link, status);
  return status;
}

Status gps_set_clock(Morb& m, int16_t mode, Status incoming) {
  GpsLink link = gps_link_of(m);
  Status status = incoming;
  gps_set_clock(link, mode, status);
  return status;
}

void gps_close(Morb& m) {
  GpsLink link = gps_link_of(m);
  gps_close(link);
}

void QuietGpsClock::set_clock_quietly() {
  gps_set_clock(m_, kGpsQuiet, gps_open(m_, Status::kOk));
  gps_close(m_);
}

bool QuietGpsClock::confirm_step(int64_t transmitter_ahead_s) {
  GpsLink link = gps_link_of(m_);
  return gps_take_confirmed_step(link, transmitter_ahead_s);
}

// A usable fix in the last reading: the receiver's time was taken.
bool QuietGpsClock::took_time() const { return m_.gps_state.fix > 0; }

}  // namespace morb
