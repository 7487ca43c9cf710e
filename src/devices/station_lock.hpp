#pragma once
// One run at a time on a station: two runs that read, load and stamp the same
// observation at once would send it twice, and a session that sets the
// transmitter up while a report run loads it undoes the load. A run holds an
// exclusive lock on a lock file in the station directory for as long as it
// works; the file names the holder (its pid, what it runs, since when), so that
// a run that must wait can say for whom.
#include <functional>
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
  // another program holds it; the holder then finds "pid N (what) since
  // YYYY-MM-DD HH:MM:SS UTC" in the file. When the lock is held elsewhere,
  // waiting is called before each step of the wait with what the holder wrote
  // there (empty when it wrote nothing). Empty with error set when it could not
  // be had; busy then tells a station another run held to the end of the wait
  // from a lock file that can not be opened or locked at all.
  static std::optional<StationLock> take(const std::string& path, Clock& clock, int wait_ms,
                                         const std::string& what, std::string& error, bool& busy,
                                         const std::function<void(const std::string& holder)>& waiting = {});
  StationLock(StationLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;
  StationLock& operator=(StationLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  // Empties the file (nobody holds the station) and lets the lock go.
  ~StationLock();

 private:
  explicit StationLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace morb
