#pragma once
// The PC clock (kept on GMT) and the time base of every wait.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morb {

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic time in microseconds from an arbitrary start; never jumps.
  virtual int64_t monotonic_us() = 0;
  // PC clock: UTC microseconds since 1970-01-01 00:00:00.
  virtual int64_t utc_us() = 0;
  // Sets the PC clock to utc_us. False when the platform refused; error_text() says why.
  virtual bool set_utc(int64_t utc_us) = 0;
  virtual std::string error_text() const { return {}; }

  // Sleeps at least us microseconds; a fake clock just moves on.
  void sleep_us(int64_t us) {
    if (before_wait) before_wait();
    if (us > 0) do_sleep_us(us);
  }
  void sleep_ms(int64_t ms) { sleep_us(ms * 1000); }
  int64_t monotonic_ms() { return monotonic_us() / 1000; }

  // Called before every wait: the terminal renderer paints the screen here.
  std::function<void()> before_wait;

 protected:
  virtual void do_sleep_us(int64_t us) = 0;
};

// The real system clock; setting it needs CAP_SYS_TIME.
class SystemClock : public Clock {
 public:
  int64_t monotonic_us() override;
  int64_t utc_us() override;
  bool set_utc(int64_t utc_us) override;
  std::string error_text() const override { return error_; }

 protected:
  void do_sleep_us(int64_t us) override;

 private:
  std::string error_;
};

// The system clock plus an offset kept in a state file, so that the program can
// "set" its clock without privileges (demo, training, a PC shared with other work).
class VirtualClock : public SystemClock {
 public:
  // A state file that is there but unusable leaves the offset 0 and load_error()
  // saying why; the program refuses to run on it.
  explicit VirtualClock(std::string state_file);
  const std::string& load_error() const { return load_error_; }
  int64_t utc_us() override;
  bool set_utc(int64_t utc_us) override;
  std::string error_text() const override { return error_; }
  int64_t offset_us() const { return offset_us_; }

 private:
  std::string state_file_;
  int64_t offset_us_ = 0;
  std::string error_;
  std::string load_error_;
};

// The dates the PC clock keeps, 1980-01-01 up to 2100-01-01, in UTC microseconds.
inline constexpr int64_t kVirtualClockEarliestUs = int64_t(315532800) * 1000000;
inline constexpr int64_t kVirtualClockEndUs = int64_t(4102444800) * 1000000;

// The offset a state file's text gives at the system time system_utc_us: a whole
// number of microseconds, blanks around it allowed, that keeps the clock within
// the dates above. Otherwise nothing, and why says what is wrong ("is empty", ...).
std::optional<int64_t> virtual_clock_offset(std::string_view text, int64_t system_utc_us, std::string& why);

// Waits in the program's own terms.
void delay_ms(Clock& clock, int32_t ms);
// A short unit of the serial driver: 10 microseconds, well below a millisecond.
void short_wait(Clock& clock, int32_t units);

}  // namespace morb
