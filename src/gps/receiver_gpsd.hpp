#pragma once
// A gpsd as the receiver ([gps] source = "gpsd" in morb.toml): the reading takes
// time, fix and position from gpsd's reports in place of reading the port, with
// the same screens, plausibility rule and statuses. Its transport connects to
// gpsd where the others open the port.
#include "gps/gps_transport.hpp"
#include "gps/receiver_kind.hpp"

namespace morb {

class GpsdReceiver : public GpsReceiver {
 public:
  // One attempt: watches gpsd's reports (polled every 50 ms) for the next one
  // with a time and a fix (mode 2 or 3), each report echoed interactively; a
  // report taken is never taken again. Reports without a fix or a time do not end
  // the watch, which lasts until link.ends_us (60 s when 0). Gives:
  // - status 0 with the fix of the first usable report;
  // - status 0, quality 0 and trouble "gpsd reports no fix yet" (or "no time",
  //   when gpsd had a fix without a time) when the watch ends without one;
  // - kGpsNoAnswer with trouble "gpsd sends no reports" when none comes for 10 s
  //   (or before the watch ends), "gpsd is not reachable" when the connection is
  //   not open or is lost, then gpsd's error text when it has one;
  // - kGpsEscape at once on ESC.
  // The fix's time is given to the microsecond (anchor_utc_us at anchor_mono_us):
  // placed by gpsd's newest pulse (PPS) when one came on this connection, else by
  // its newest time offset (TOFF) with link.offset_ms added, else by the fix's
  // time when its report was read, offset added. A pulse or time offset more than
  // 2 s old by the system clock, or more than 1.5 s from the fix's time, is not
  // used. source says which ("gpsd:PPS", "gpsd:TOFF", "gpsd:TPV"); line_us is a
  // time offset's stamp behind its second by the system clock when that is within
  // the second (0 otherwise, and for the others).
  GpsFix read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const override;
};

class GpsdTransport : public GpsTransport {
 public:
  // Connects to gpsd (status 0) unless connected; -1 when it can not be reached.
  void open(GpsLink& link, Status& status) const override;
  void close(GpsLink& link) const override;
  TransportLine read_line(GpsLink& link, std::span<char> line) const override;
  std::string device_error(const GpsLink& link) const override;
};

const GpsdReceiver& gpsd_receiver();
const GpsdTransport& gpsd_transport();

}  // namespace morb
