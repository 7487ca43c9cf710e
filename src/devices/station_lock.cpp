#include "devices/station_lock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "devices/clock.hpp"

namespace morb {

namespace {

constexpr int kRetryMs = 100;

// An open-file-description lock on the whole file: it belongs to this open, so
// nothing else in the process can release it by closing another descriptor.
bool try_lock(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &l) == 0;
}

}  // namespace

std::optional<StationLock> StationLock::take(const std::string& path, Clock& clock, int wait_ms,
                                             std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0664);
  if (fd < 0) {
    error = fmt::format("the station lock {} can not be opened: {}", path, std::strerror(errno));
    return std::nullopt;
  }
  for (int waited = 0;; waited += kRetryMs) {
    if (try_lock(fd)) return StationLock(fd);
    if (errno != EAGAIN && errno != EACCES) {
      error = fmt::format("the station lock {} can not be taken: {}", path, std::strerror(errno));
      break;
    }
    if (waited >= wait_ms) {
      error = fmt::format("another MORB is sending from this station (it holds {}); nothing sent",
                          path);
      break;
    }
    clock.sleep_ms(kRetryMs);
  }
  ::close(fd);
  return std::nullopt;
}

StationLock::~StationLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace morb
