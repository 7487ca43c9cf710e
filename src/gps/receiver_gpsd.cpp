#include "gps/receiver_gpsd.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "console/console.hpp"
#include "devices/gpsd_client.hpp"
#include "devices/line_helpers.hpp"
#include "gps/gps_reading.hpp"

namespace morb {

namespace {

constexpr int32_t kPollStepMs = 50;
// gpsd sends a cycle's sky view just after its position: the first fix after the
// connection opened may come before any sky view, and is given this long for one
// (short: the clock is set from the fix read).
constexpr int32_t kSkyWaitMs = 200;
constexpr int64_t kUsPerS = 1000000;

// The satellites of the newest sky view, waiting up to kSkyWaitMs for the first one.
int16_t sky_after_first_fix(GpsLink& link, int16_t satellites) {
  for (int32_t waited = 0; !link.gpsd->sky_satellites() && waited < kSkyWaitMs; waited += kPollStepMs) {
    delay_ms(link.console.clock, kPollStepMs);
    GpsdFix later;
    if (link.gpsd->poll(later) == GpsdSource::Poll::Lost) break;
  }
  const std::optional<int> sky = link.gpsd->sky_satellites();
  return sky ? int16_t(*sky) : satellites;
}

// Degrees as the NMEA parsers leave them: whole degrees, minutes, letter.
void position_from_degrees(double lat, double lon, PositionWork& p) {
  const double a = std::fabs(lat), o = std::fabs(lon);
  p.lat_degrees = int16_t(a);
  p.lat_minutes = float((a - p.lat_degrees) * 60.0);
  p.lat_letter = lat < 0 ? 'S' : 'N';
  p.lon_degrees = int16_t(o);
  p.lon_minutes = float((o - p.lon_degrees) * 60.0);
  p.lon_letter = lon < 0 ? 'W' : 'E';
  coordinate_from_parts(p);
}

// The whole seconds of the fix as the reading keeps a receiver's date and time.
BrokenDownTime broken_down(int64_t utc_us) {
  int64_t s = utc_us / kUsPerS - (utc_us % kUsPerS < 0);
  BrokenDownTime t;
  seconds_to_utc(int32_t(s), t);
  return t;
}

std::string utc_text(int64_t utc_us) {
  const BrokenDownTime t = broken_down(utc_us);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year + 1900, t.month + 1, t.day, t.hour, t.minute,
                     t.second);
}

}  // namespace

// The report as the echo rows show it, as wide as an echoed sentence.
std::string echo_text(const GpsdFix& r) {
  std::string text = fmt::format("gpsd {}  mode {}", utc_text(r.utc_us), r.mode);
  if (r.satellites > 0) text += fmt::format("  {} satellites", r.satellites);
  if (r.has_position)
    text += fmt::format("  {:.5f} {}  {:.5f} {}", std::fabs(r.latitude), r.latitude < 0 ? 'S' : 'N',
                        std::fabs(r.longitude), r.longitude < 0 ? 'W' : 'E');
  text.resize(GpsSentence{}.size(), ' ');
  return text;
}

GpsFix GpsdReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  Console& con = link.console;
  status = kGpsNoAnswer;
  if (link.gpsd == nullptr || !link.gpsd->is_open()) return fix;
  const int64_t give_up = con.clock.monotonic_us() + int64_t(kGpsdReportTimeoutMs) * 1000;
  for (;;) {
    if (take_escape(con.keyboard)) {
      status = kGpsEscape;
      return fix;
    }
    GpsdFix report;
    const GpsdSource::Poll got = link.gpsd->poll(report);
    if (got == GpsdSource::Poll::Lost) return fix;
    if (got == GpsdSource::Poll::Fix && report.has_time) {
      if (mode == kGpsInteractive) gps_echo(link, echo_text(report));
      fix.time = broken_down(report.utc_us);
      fix.calendar = fix.time;
      fix.seconds = utc_to_seconds(fix.time, 0);
      fix.receiver_time = fix.seconds;
      fix.quality = report.mode >= 2 ? 1 : 0;
      fix.satellites = int16_t(report.satellites);
      if (fix.quality > 0 && report.has_position) position_from_degrees(report.latitude, report.longitude, fix.position);
      if (fix.quality > 0) fix.satellites = sky_after_first_fix(link, fix.satellites);
      fix.time_read = true;
      status = Status::kOk;
      return fix;
    }
    if (con.clock.monotonic_us() >= give_up) return fix;
    delay_ms(con.clock, kPollStepMs);
  }
}

void GpsdTransport::open(GpsLink& link, Status& status) const {
  if (link.gpsd == nullptr) {
    status = Status::kFailed;
    return;
  }
  status = link.gpsd->is_open() || link.gpsd->open() ? Status::kOk : Status::kFailed;
  if (ok(status)) link.config.gps_port_open = true;
}

void GpsdTransport::close(GpsLink& link) const {
  if (link.gpsd != nullptr) link.gpsd->close();
  link.config.gps_port_open = false;
}

TransportLine GpsdTransport::read_line(GpsLink&, std::span<char>) const {
  return {};  // gpsd gives reports, never lines: no answer
}

std::string GpsdTransport::device_error(const GpsLink& link) const {
  return link.gpsd != nullptr ? link.gpsd->error_text() : std::string();
}

const GpsdReceiver& gpsd_receiver() {
  static const GpsdReceiver receiver;
  return receiver;
}

const GpsdTransport& gpsd_transport() {
  static const GpsdTransport transport;
  return transport;
}

}  // namespace morb
