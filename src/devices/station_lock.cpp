#include "devices/station_lock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "devices/clock.hpp"

namespace morb {

namespace {

constexpr int kRetryMs = 100;
constexpr size_t kHolderMax = 200;  // bytes of the holder's line read back

// An open-file-description lock on the whole file: it belongs to this open, so
// nothing else in the process can release it by closing another descriptor.
bool try_lock(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// The holder's line, as it wrote it (the lock only keeps other writers out).
std::string read_holder(int fd) {
  char buf[kHolderMax];
  const ssize_t n = pread(fd, buf, sizeof buf, 0);
  std::string line(buf, n > 0 ? size_t(n) : 0);
  return line.substr(0, line.find('\n'));
}

void write_holder(int fd, Clock& clock, const std::string& what) {
  const time_t now = time_t(clock.utc_us() / 1000000);
  std::tm t{};
  gmtime_r(&now, &t);
  char since[32];
  std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &t);
  const std::string line = fmt::format("pid {} ({}) since {} UTC\n", getpid(), what, since);
  // Naming the holder is a courtesy to the next run: the lock holds without it.
  if (ftruncate(fd, 0) == 0 && pwrite(fd, line.data(), line.size(), 0) < 0) return;
}

}  // namespace

std::optional<StationLock> StationLock::take(const std::string& path, Clock& clock, int wait_ms,
                                             const std::string& what, std::string& error, bool& busy,
                                             const std::function<void(const std::string&)>& waiting) {
  busy = false;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0664);
  if (fd < 0) {
    error = fmt::format("the station lock {} can not be opened: {}", path, std::strerror(errno));
    return std::nullopt;
  }
  for (int waited = 0;; waited += kRetryMs) {
    if (try_lock(fd)) {
      write_holder(fd, clock, what);
      return StationLock(fd);
    }
    if (errno != EAGAIN && errno != EACCES) {
      error = fmt::format("the station lock {} can not be taken: {}", path, std::strerror(errno));
      break;
    }
    if (waited >= wait_ms) {
      busy = true;
      error = fmt::format("another MORB is sending from this station (it holds {}); nothing sent",
                          path);
      break;
    }
    if (waiting) waiting(read_holder(fd));
    clock.sleep_ms(kRetryMs);
  }
  ::close(fd);
  return std::nullopt;
}

StationLock::~StationLock() {
  if (fd_ < 0) return;
  if (ftruncate(fd_, 0) != 0) {
    // A name left behind misleads nobody: the next holder writes its own.
  }
  ::close(fd_);
}

}  // namespace morb
