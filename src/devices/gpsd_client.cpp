#include "devices/gpsd_client.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>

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
    if (lib_->gps_stream(&data_, WATCH_ENABLE | WATCH_JSON, nullptr) < 0) {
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
      if (lib_->gps_read(&data_, nullptr, 0) < 0) {
        fail(errno != 0 ? std::strerror(errno) : "the connection was closed");
        close();
        return Poll::Lost;
      }
      if (data_.set & SATELLITE_SET) sky_seen_ = true;
      // A position/time report; others (sky view, device lists) carry no fix.
      if (!(data_.set & (TIME_SET | MODE_SET))) continue;
      got = true;
      fix = GpsdFix{};
      const gps_fix_t& f = data_.fix;
      fix.mode = (data_.set & MODE_SET) ? f.mode : 0;
      fix.has_time = (data_.set & TIME_SET) && f.time.tv_sec > 0;
      fix.utc_us = int64_t(f.time.tv_sec) * 1000000 + f.time.tv_nsec / 1000;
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

  std::string error_text() const override { return error_; }

 private:
  void fail(std::string_view why) { error_ = fmt::format("gpsd at {}:{}: {}", host_, port_, why); }

  std::string host_, port_;
  std::unique_ptr<GpsLibrary> lib_;  // loaded at the first opening, kept after
  gps_data_t data_{};
  bool open_ = false;
  bool sky_seen_ = false;
  std::string error_;
};

}  // namespace

std::unique_ptr<GpsdSource> make_gpsd_client(const std::string& host, const std::string& port) {
  return std::make_unique<GpsdClient>(host, port);
}

}  // namespace morb
