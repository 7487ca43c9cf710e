#pragma once
// A gpsd as the receiver ([gps] source = "gpsd" in morb.toml): the reading takes
// time, fix and position from gpsd's reports in place of reading the port, with
// the same screens, plausibility rule and statuses. Its transport connects to
// gpsd where the others open the port.
#include "gps/gps_transport.hpp"
#include "gps/receiver_kind.hpp"

namespace morb {

// How long one attempt waits for a report with a time: gpsd reports once a
// second while its receiver talks.
constexpr int32_t kGpsdReportTimeoutMs = 3000;

class GpsdReceiver : public GpsReceiver {
 public:
  // One attempt: the next report from gpsd. Status 0 with the fix (quality 0 when
  // gpsd has no fix), kGpsNoAnswer when no report with a time comes in time or the
  // connection is lost, kGpsEscape on ESC.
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
