#include "devices/file_lock.hpp"

#include <cerrno>

#include "devices/clock.hpp"
#include "devices/file_system.hpp"

namespace morb {

namespace {
constexpr int kRetryMs = 50;
}  // namespace

FileLock::FileLock(Clock& clock, File& file, bool write, uint64_t start, uint64_t length)
    : file_(file), start_(start), length_(length) {
  const int64_t until = clock.monotonic_ms() + kLockWaitMs;
  for (;;) {
    status_ = file.try_lock(write, start, length);
    if (status_ != EAGAIN) break;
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
  if (status_ == 0) file_.unlock(start_, length_);
}

}  // namespace morb
