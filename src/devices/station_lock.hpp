#pragma once
// One report run at a time on a station: two runs that read, load and stamp the
// same observation at once would send it twice. A run holds an exclusive lock
// on a lock file in the station directory for as long as it works.
#include <optional>
#include <string>
#include <utility>

namespace morb {

class Clock;

// The lock file's name in the station directory.
inline constexpr const char* kStationLockName = "MORB.LCK";

class StationLock {
 public:
  // Takes the lock on path, waiting up to wait_ms (in steps on clock) while
  // another program holds it. Empty with error set when it could not be had.
  static std::optional<StationLock> take(const std::string& path, Clock& clock, int wait_ms,
                                         std::string& error);
  StationLock(StationLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;
  StationLock& operator=(StationLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~StationLock();

 private:
  explicit StationLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace morb
