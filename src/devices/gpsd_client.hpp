#pragma once
// A gpsd that owns the GPS receiver: its reports as plain fixes. The source is an
// interface so that the GPS reading runs against a scripted one in virtual time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace morb {

// One gpsd position/time report.
struct GpsdFix {
  bool has_time = false;
  int64_t utc_us = 0;  // the fix's time, UTC microseconds since 1970
  int mode = 0;        // 0 not seen, 1 no fix, 2 two-dimensional, 3 three-dimensional
  bool has_position = false;
  double latitude = 0;   // degrees, south negative
  double longitude = 0;  // degrees, west negative
  int satellites = 0;    // used in the fix, 0 when not reported
};

// One of gpsd's timing reports: at the system clock's reading clock_us, the GPS
// time was real_us. A time offset (TOFF) is stamped when the first sentence of
// the receiver's reporting cycle came in, a pulse (PPS) at the receiver's pulse.
struct GpsdTimeOffset {
  enum class Kind { Toff, Pps };
  int64_t real_us = 0;   // UTC microseconds since 1970
  int64_t clock_us = 0;  // the system's CLOCK_REALTIME, which may differ from the PC clock
};

class GpsdSource {
 public:
  enum class Poll { Fix, Nothing, Lost };
  virtual ~GpsdSource() = default;
  // Connects and asks for reports, timing reports included; false with why in error_text().
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // Without waiting: the newest report waiting (Fix), none waiting, or the
  // connection lost (closed; why in error_text()).
  virtual Poll poll(GpsdFix& fix) = 0;
  // The satellites used of the newest sky view read by poll, none before the
  // first one since the connection opened.
  virtual std::optional<int> sky_satellites() const = 0;
  // The newest timing report of a kind read by poll since the connection opened.
  virtual std::optional<GpsdTimeOffset> time_offset(GpsdTimeOffset::Kind kind) const = 0;
  // The system clock that gpsd's stamps are read by, now (the PC clock may be an
  // offset over it).
  virtual int64_t system_utc_us() const = 0;
  virtual std::string error_text() const = 0;
};

// The real gpsd at host:port, through libgps.
std::unique_ptr<GpsdSource> make_gpsd_client(const std::string& host, const std::string& port);

}  // namespace morb
