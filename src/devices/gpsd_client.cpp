#include "devices/gpsd_client.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include <fmt/format.h>

#include "devices/gps_library.hpp"

namespace morb {

namespace {

class GpsdClient : public GpsdSource {
 public:
  GpsdClient(std::string host, std::string port) : host_(std::move(host)), port_(std::move(port)) {}
  ~GpsdClient() override { close(); }

  bool open() override {
    close();
    if (!lib_) {
      std::string why;
      lib_ = load_gps_library(why);
      if (!lib_) {
        fail(why);
        return false;
      }
    }
    errno = 0;
    if (lib_->gps_open(host_.c_str(), port_.c_str(), &data_) != 0) {
      fail(lib_->gps_errstr(errno));
      return false;
    }
    open_ = true;
    sky_seen_ = false;
    toff_.reset();
    pps_.reset();
    // The timing reports (TOFF, PPS) come only to a client that asks for them.
    if (lib_->gps_stream(&data_, WATCH_ENABLE | WATCH_JSON | WATCH_PPS, nullptr) < 0) {
      fail("the watch request was refused");
      close();
      return false;
    }
    error_.clear();
    return true;
  }

  void close() override {
    if (!open_) return;
    lib_->gps_stream(&data_, WATCH_DISABLE, nullptr);
    lib_->gps_close(&data_);
    open_ = false;
  }

  bool is_open() const override { return open_; }

  Poll poll(GpsdFix& fix) override {
    if (!open_) return Poll::Lost;
    bool got = false;
    // Everything waiting is read, so the fix given is the newest; a bounded number
    // of reports at a time, so a flood can not hold the reading.
    for (int n = 0; n < 64 && lib_->gps_waiting(&data_, 0); ++n) {
      errno = 0;
      // The library adds the flags of each report to those before: cleared, they
      // say what this one report holds. The timing pairs are cleared too: libgps
      // 3.22 reads a TOFF into the pair of the PPS; another version may read it
      // into its own.
      data_.set = 0;
      data_.toff = {};
      data_.pps = {};
      if (lib_->gps_read(&data_, nullptr, 0) < 0) {
        fail(errno != 0 ? std::strerror(errno) : "the connection was closed");
        close();
        return Poll::Lost;
      }
      if (data_.set & SATELLITE_SET) sky_seen_ = true;
      if (data_.set & PPS_SET) {
        pps_ = offset_of(data_.pps);
        continue;
      }
      if (data_.set & TOFF_SET) {
        toff_ = offset_of(data_.toff.real.tv_sec != 0 ? data_.toff : data_.pps);
        continue;
      }
      // A position/time report; others (sky view, device lists) carry no fix.
      if (!(data_.set & (TIME_SET | MODE_SET))) continue;
      got = true;
      fix = GpsdFix{};
      const gps_fix_t& f = data_.fix;
      fix.mode = (data_.set & MODE_SET) ? f.mode : 0;
      fix.has_time = (data_.set & TIME_SET) && f.time.tv_sec > 0;
      fix.utc_us = us_of(f.time);
      fix.has_position = (data_.set & LATLON_SET) && std::isfinite(f.latitude) && std::isfinite(f.longitude);
      fix.latitude = fix.has_position ? f.latitude : 0;
      fix.longitude = fix.has_position ? f.longitude : 0;
    }
    // gpsd sends the sky view after the position of its cycle: the count is the
    // newest one read, also when its report came after the fix in this batch.
    if (got) fix.satellites = data_.satellites_used > 0 ? data_.satellites_used : 0;
    return got ? Poll::Fix : Poll::Nothing;
  }

  std::optional<int> sky_satellites() const override {
    if (!sky_seen_) return std::nullopt;
    return data_.satellites_used > 0 ? data_.satellites_used : 0;
  }

  std::optional<GpsdTimeOffset> time_offset(GpsdTimeOffset::Kind kind) const override {
    return kind == GpsdTimeOffset::Kind::Pps ? pps_ : toff_;
  }

  int64_t system_utc_us() const override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return us_of(ts);
  }

  std::string error_text() const override { return error_; }

 private:
  static int64_t us_of(const timespec& t) { return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000; }
  static GpsdTimeOffset offset_of(const timedelta_t& d) { return {us_of(d.real), us_of(d.clock)}; }

  void fail(std::string_view why) { error_ = fmt::format("gpsd at {}:{}: {}", host_, port_, why); }

  std::string host_, port_;
  std::unique_ptr<GpsLibrary> lib_;  // loaded at the first opening, kept after
  gps_data_t data_{};
  bool open_ = false;
  bool sky_seen_ = false;
  std::optional<GpsdTimeOffset> toff_, pps_;
  std::string error_;
};

}  // namespace

std::unique_ptr<GpsdSource> make_gpsd_client(const std::string& host, const std::string& port) {
  return std::make_unique<GpsdClient>(host, port);
}

}  // namespace morb
