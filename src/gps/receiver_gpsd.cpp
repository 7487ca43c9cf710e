#include "gps/receiver_gpsd.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/console.hpp"
#include "devices/gpsd_client.hpp"
#include "devices/line_helpers.hpp"
#include "gps/gps_reading.hpp"

namespace morb {

namespace {

constexpr int32_t kPollStepMs = 50;
constexpr int64_t kUsPerS = 1000000;
// The watch of a reading that sets no end of its own.
constexpr int64_t kDefaultWatchUs = 60 * kUsPerS;
// gpsd reports once a second while its receiver talks; this long without one,
// nothing is behind it (or it stopped).
constexpr int64_t kSilenceUs = 10 * kUsPerS;
// gpsd sends a cycle's sky view just after its position: the first fix after the
// connection opened may come before any sky view, and is given this long for one
// (short: the clock is set from the fix read).
constexpr int32_t kSkyWaitMs = 200;
// A timing report is used only while it is this fresh and names a second this
// near the fix's: an older one (a cycle gpsd missed since, the system clock
// stepped) or one of another second places no second of this fix.
constexpr int64_t kTimingAgeUs = 2 * kUsPerS;
constexpr int64_t kTimingSecondUs = kUsPerS * 3 / 2;

constexpr const char* kUnreachableText = "PC clock not set: gpsd is not reachable.";
constexpr const char* kNoReportsText = "PC clock not set: gpsd sends no reports.";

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
  int64_t s = floor_div(utc_us, kUsPerS);
  BrokenDownTime t;
  seconds_to_utc(int32_t(s), t);
  return t;
}

std::string utc_text(int64_t utc_us) {
  const BrokenDownTime t = broken_down(utc_us);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year + 1900, t.month + 1, t.day, t.hour, t.minute,
                     t.second);
}

// The report as the echo rows show it.
std::string echo_text(const GpsdFix& r) {
  std::string text = fmt::format("gpsd {:19}  mode {}", r.has_time ? utc_text(r.utc_us) : "no time", r.mode);
  if (r.satellites > 0) text += fmt::format("  {} satellites", r.satellites);
  if (r.has_position)
    text += fmt::format("  {:.5f} {}  {:.5f} {}", std::fabs(r.latitude), r.latitude < 0 ? 'S' : 'N',
                        std::fabs(r.longitude), r.longitude < 0 ? 'W' : 'E');
  return text;
}

// Where the fix's time stands on the monotonic clock, the best of what gpsd gave:
// the pulse, whose stamp is at the second itself and so carries no receiver
// delay; else the time offset, stamped when the cycle's first sentence came in,
// the receiver's output delay added; else the fix's own time, now that its
// report was read. gpsd's stamps are read by the system clock, which the PC
// clock may only be an offset over: a stamp is placed by its age on that clock.
void anchor_time(GpsLink& link, const GpsdFix& report, GpsFix& fix) {
  GpsdSource& gpsd = *link.gpsd;
  const int64_t mono_now = link.console.clock.monotonic_us();
  const int64_t system_now = gpsd.system_utc_us();
  const int64_t offset_us = int64_t(link.offset_ms) * 1000;
  auto usable = [&](const GpsdTimeOffset& t) {
    const int64_t age = system_now - t.clock_us;
    return age >= 0 && age <= kTimingAgeUs && std::llabs(t.real_us - report.utc_us) <= kTimingSecondUs;
  };
  auto take = [&](int64_t utc_us, int64_t mono_us, int64_t line_us, const char* source, int64_t added_us) {
    fix.anchor_utc_us = utc_us + added_us;
    fix.anchor_mono_us = mono_us;
    fix.line_us = line_us;
    fix.source = source;
    fix.offset_us = added_us;
  };
  auto mono_of = [&](const GpsdTimeOffset& t) { return mono_now - (system_now - t.clock_us); };
  if (const auto pps = gpsd.time_offset(GpsdTimeOffset::Kind::Pps); pps && usable(*pps)) {
    take(pps->real_us, mono_of(*pps), 0, "gpsd:PPS", 0);
  } else if (const auto toff = gpsd.time_offset(GpsdTimeOffset::Kind::Toff); toff && usable(*toff)) {
    // How late gpsd stamped the cycle, as its stamp tells only by a system clock
    // within the second of the GPS; else unknown.
    const int64_t lag_us = toff->clock_us - toff->real_us;
    take(toff->real_us, mono_of(*toff), lag_us >= 0 && lag_us < kUsPerS ? lag_us : 0, "gpsd:TOFF", offset_us);
  } else {
    take(report.utc_us, mono_now, 0, "gpsd:TPV", offset_us);
  }
}

// The fix of a report with a time and a fix, just read, as a receiver's
// sentences give it.
GpsFix fix_of(GpsLink& link, const GpsdFix& report, GpsFix fix) {
  anchor_time(link, report, fix);
  fix.time = broken_down(report.utc_us);
  fix.calendar = fix.time;
  fix.seconds = utc_to_seconds(fix.time, 0);
  fix.receiver_time = fix.seconds;
  fix.quality = 1;
  if (report.has_position) position_from_degrees(report.latitude, report.longitude, fix.position);
  fix.satellites = sky_after_first_fix(link, int16_t(report.satellites));
  fix.time_read = true;
  return fix;
}

// No answer from gpsd: why, and gpsd's own word when it has one.
GpsFix no_answer(const GpsLink& link, GpsFix fix, const char* why) {
  fix.trouble = {why};
  if (link.gpsd != nullptr) {
    if (std::string said = link.gpsd->error_text(); !said.empty()) fix.trouble.push_back(std::move(said));
  }
  return fix;
}

// What gpsd said in reports that could not be used.
struct ReportsSeen {
  int count = 0;
  bool fix_without_time = false;
  GpsdFix last;
  void note(const GpsdFix& r) {
    ++count;
    fix_without_time = fix_without_time || r.mode >= 2;
    last = r;
  }
  std::vector<std::string> trouble(int64_t watched_us) const {
    return {fix_without_time ? "PC clock not set: gpsd reports no time." : "PC clock not set: gpsd reports no fix yet.",
            fmt::format("{} reports in {} s, the last with mode {} and {} satellites used.", count,
                        watched_us / kUsPerS, last.mode, last.satellites)};
  }
};

}  // namespace

GpsFix GpsdReceiver::read(GpsLink& link, GpsFix fix, int16_t mode, Status& status) const {
  Console& con = link.console;
  status = kGpsNoAnswer;
  if (link.gpsd == nullptr || !link.gpsd->is_open()) return no_answer(link, fix, kUnreachableText);
  const int64_t started = con.clock.monotonic_us();
  const int64_t ends = link.ends_us != 0 ? link.ends_us : started + kDefaultWatchUs;
  int64_t heard = started;  // the last report, or the start of the watch
  ReportsSeen seen;
  for (;;) {
    if (take_escape(con.keyboard)) {
      status = kGpsEscape;
      return fix;
    }
    GpsdFix report;
    const GpsdSource::Poll got = link.gpsd->poll(report);
    if (got == GpsdSource::Poll::Lost) return no_answer(link, fix, kUnreachableText);
    const int64_t now = con.clock.monotonic_us();
    if (got == GpsdSource::Poll::Fix) {
      if (mode == kGpsInteractive) gps_echo(link, echo_text(report));
      if (report.has_time && report.mode >= 2) {
        status = Status::kOk;
        return fix_of(link, report, fix);
      }
      heard = now;
      seen.note(report);
    }
    if (now >= ends || now - heard >= kSilenceUs) {
      // The reading's end came before this watch heard anything: why the last
      // attempt's time was refused is the reason that stands.
      const bool cut_short = seen.count == 0 && now - heard < kSilenceUs && !fix.refused.empty();
      if (!cut_short && (seen.count == 0 || now - heard >= kSilenceUs)) return no_answer(link, fix, kNoReportsText);
      status = Status::kOk;
      fix.quality = 0;
      fix.time_read = false;
      fix.trouble = cut_short ? fix.refused : seen.trouble(now - started);
      return fix;
    }
    const int64_t left_us = std::min(ends, heard + kSilenceUs) - now;
    delay_ms(con.clock, int32_t(std::clamp<int64_t>((left_us + 999) / 1000, 1, kPollStepMs)));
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
