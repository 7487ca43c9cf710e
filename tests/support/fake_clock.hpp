#pragma once
// Virtual time for tests: waiting moves the clock on at once, so a 30-second
// device time-out costs nothing. Observers (scripted serial peers) hear each move.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "devices/clock.hpp"

namespace morb::test {

class FakeClock : public Clock {
 public:
  // 2026-12-31 12:00:00 UTC unless the test says otherwise.
  explicit FakeClock(int64_t utc_us = 1798718400LL * 1000000) : utc_(utc_us) {}

  int64_t monotonic_us() override { return mono_; }
  int64_t utc_us() override { return utc_; }
  bool set_utc(int64_t utc_us) override {
    if (refuse_set) return false;
    offset_us_ += utc_us - utc_;
    utc_ = utc_us;
    ++set_count;
    return true;
  }
  std::string error_text() const override { return refuse_set ? "refused by test" : ""; }
  // How far settings of the clock have moved UTC from where time alone had it.
  int64_t offset_us() const { return offset_us_; }
  // UTC as the time alone had it: the host's clock, which no setting moves.
  int64_t host_utc_us() const { return utc_ - offset_us_; }

  // Moves both clocks on without a wait (as time passing outside the program).
  void advance_us(int64_t us) {
    mono_ += us;
    utc_ += us;
    slept_us += us;
    if (limit_us > 0 && mono_ > limit_us)
      throw std::runtime_error("virtual time limit passed: the code under test waits forever");
    for (auto& observer : observers) observer(mono_);
  }
  void advance_ms(int64_t ms) { advance_us(ms * 1000); }

  // Called with the new monotonic time after each move.
  std::vector<std::function<void(int64_t)>> observers;
  // A test that expects the code to finish sets a bound on virtual time.
  int64_t limit_us = int64_t(24) * 3600 * 1000000;
  int64_t slept_us = 0;
  int set_count = 0;
  bool refuse_set = false;

 protected:
  void do_sleep_us(int64_t us) override { advance_us(us); }

 private:
  int64_t mono_ = 1000000;
  int64_t utc_;
  int64_t offset_us_ = 0;
};

}  // namespace morb::test
