#pragma once
// The status read starts by setting the PC clock quietly from the GPS receiver
// when one is fitted, and compares the transmitter clock only when the GPS has
// not already taken the time in this run. The GPS reading plugs in here; with
// nothing plugged in, the status read goes on as after a failed GPS reading.
#include <cstdint>

namespace morb {

class GpsClockLink {
 public:
  virtual ~GpsClockLink() = default;
  // Opens the receiver's port, sets the PC clock from it in quiet mode (no echo,
  // no key wait) and closes the port.
  virtual void set_clock_quietly() = 0;
  // The GPS session's time flag: true once a GPS reading in this run has taken
  // the time from the receiver.
  virtual bool took_time() const = 0;
  // The transmitter's clock (its date and time) is transmitter_ahead_s ahead of
  // the PC clock. When that agrees within 2 s with a step ahead the quiet reading
  // refused as beyond its bound, the step is independently confirmed and the PC
  // clock is stepped by it. True when it was taken.
  virtual bool confirm_step(int64_t transmitter_ahead_s) {
    (void)transmitter_ahead_s;
    return false;
  }
};

}  // namespace morb
