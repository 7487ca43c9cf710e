#include "devices/clock.hpp"

#include "devices/atomic_file.hpp"
#include "devices/signals.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace morb {

namespace {
constexpr size_t kVirtualClockStateMax = 256;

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

std::optional<int64_t> virtual_clock_offset(std::string_view text, int64_t system_utc_us, std::string& why) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) {
    why = "is empty";
    return std::nullopt;
  }
  int64_t offset = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), offset);
  const bool digits_only = end == text.data() + text.size();
  if (err == std::errc::result_out_of_range && digits_only) {
    why = "holds an offset beyond any date";
    return std::nullopt;
  }
  if (err != std::errc() || !digits_only) {
    why = "does not hold a whole number of microseconds";
    return std::nullopt;
  }
  // Compared as differences from the system time, so that no sum can overflow.
  if (offset < kVirtualClockEarliestUs - system_utc_us || offset >= kVirtualClockEndUs - system_utc_us) {
    why = "puts the clock outside the years 1980 to 2099";
    return std::nullopt;
  }
  return offset;
}

VirtualClock::VirtualClock(std::string state_file) : state_file_(std::move(state_file)) {
  const int fd = open(state_file_.c_str(), O_RDONLY | O_CLOEXEC);
  // None yet: the clock starts as the system's and the first setting makes it.
  if (fd < 0 && errno == ENOENT) return;
  // An offset is at most 20 characters: a file far longer is no state of this program.
  char text[kVirtualClockStateMax + 1];
  ssize_t got = -1;
  if (fd >= 0) {
    size_t have = 0;
    while (have < sizeof text && (got = read(fd, text + have, sizeof text - have)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      have += size_t(got);
    }
    if (got >= 0) got = ssize_t(have);
  }
  const int err = errno;
  if (fd >= 0) close(fd);
  const std::string file = "The virtual clock's state file " + state_file_;
  if (got < 0) {
    load_error_ = file + " can not be read: " + std::strerror(err);
    return;
  }
  std::string why = "is longer than any offset";
  std::optional<int64_t> offset;
  if (size_t(got) <= kVirtualClockStateMax)
    offset = virtual_clock_offset({text, size_t(got)}, SystemClock::utc_us(), why);
  if (offset)
    offset_us_ = *offset;
  else
    load_error_ = file + " " + why + ": remove it (the clock starts again from the system's) or correct it.";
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
