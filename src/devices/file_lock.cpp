#include "devices/file_lock.hpp"

#include <fcntl.h>

#include <cerrno>

#include "devices/clock.hpp"

namespace morb {

namespace {

constexpr int kRetryMs = 50;

int set_lock(int fd, short type, off_t start, off_t length) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

}  // namespace

FileLock::FileLock(Clock& clock, int fd, bool write, off_t start, off_t length)
    : fd_(fd), start_(start), length_(length) {
  const int64_t until = clock.monotonic_ms() + kLockWaitMs;
  for (;;) {
    status_ = set_lock(fd, write ? F_WRLCK : F_RDLCK, start, length);
    if (status_ == EINTR) continue;
    if (status_ != EAGAIN && status_ != EACCES) break;
    if (clock.monotonic_ms() >= until) {
      status_ = EAGAIN;
      break;
    }
    clock.sleep_ms(kRetryMs);
  }
  // A file system without locks still gets its rewrite: the lock is advice only.
  if (status_ == EINVAL || status_ == ENOLCK || status_ == EOPNOTSUPP) status_ = 0;
}

FileLock::~FileLock() {
  if (status_ == 0) set_lock(fd_, F_UNLCK, start_, length_);
}

}  // namespace morb
