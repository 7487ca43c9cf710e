#pragma once
// Advisory record locks for rewrites in place in files that other programs of the
// suite read and append to (PROBE.DIR, the drop files, MET.DAT).
#include <sys/types.h>

namespace morb {

class Clock;

// How long a lock held by another program is waited for.
constexpr int kLockWaitMs = 5000;

// An open-file-description lock (fcntl) on bytes [start, start + length) of fd,
// length 0 meaning to the end of the file; exclusive when write is set, else
// shared. A lock held elsewhere is retried through clock until kLockWaitMs have
// passed. Released when the object goes. status() is 0 or the errno (EAGAIN when
// the wait ran out).
class FileLock {
 public:
  FileLock(Clock& clock, int fd, bool write, off_t start, off_t length);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  int status() const { return status_; }

 private:
  int fd_;
  off_t start_;
  off_t length_;
  int status_ = 0;
};

}  // namespace morb
