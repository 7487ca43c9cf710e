#include "devices/clock.hpp"

#include "devices/atomic_file.hpp"
#include "devices/signals.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace morb {

namespace {
int64_t read_clock_us(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
}  // namespace

int64_t SystemClock::monotonic_us() { return read_clock_us(CLOCK_MONOTONIC); }
int64_t SystemClock::utc_us() { return read_clock_us(CLOCK_REALTIME); }

bool SystemClock::set_utc(int64_t utc_us) {
  timespec ts{};
  ts.tv_sec = time_t(utc_us / 1000000);
  ts.tv_nsec = long(utc_us % 1000000) * 1000;
  if (clock_settime(CLOCK_REALTIME, &ts) == 0) {
    error_.clear();
    return true;
  }
  const int err = errno;
  error_ = err == EPERM ? "The system clock can not be set: this program lacks the right to set "
                          "it (CAP_SYS_TIME). Use clock mode \"virtual\" or run with that right."
                        : std::string("The system clock can not be set: ") + std::strerror(err);
  return false;
}

void SystemClock::do_sleep_us(int64_t us) {
  timespec ts{};
  ts.tv_sec = time_t(us / 1000000);
  ts.tv_nsec = long(us % 1000000) * 1000;
  // A termination signal cuts the sleep short and ends the program from here.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) check_termination();
}

VirtualClock::VirtualClock(std::string state_file) : state_file_(std::move(state_file)) {
  std::ifstream in(state_file_);
  long long offset = 0;
  if (in >> offset) offset_us_ = offset;
}

int64_t VirtualClock::utc_us() { return SystemClock::utc_us() + offset_us_; }

bool VirtualClock::set_utc(int64_t utc_us) {
  const int64_t offset = utc_us - SystemClock::utc_us();
  // Written beside the old file under a fresh name of its own (never a name
  // someone could have planted a link at) and renamed, so a crash never leaves
  // half an offset.
  bool created = false;
  const std::string text = std::to_string(offset) + "\n";
  if (write_file_atomically(state_file_, text, &created) != 0) {
    error_ = "The virtual clock can not be set: " + state_file_ +
             (created ? " can not be replaced." : " can not be written beside.");
    return false;
  }
  offset_us_ = offset;
  error_.clear();
  return true;
}

void delay_ms(Clock& clock, int32_t ms) {
  if (ms > 0) clock.sleep_ms(ms);
}

void short_wait(Clock& clock, int32_t units) {
  if (units > 0) clock.sleep_us(int64_t(units) * 10);
}

}  // namespace morb
