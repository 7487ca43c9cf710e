#pragma once
// Advisory record locks for rewrites in place in files that other programs of the
// suite read and append to (PROBE.DIR, the drop files, MET.DAT).
#include <cstdint>

namespace morb {

class Clock;
class File;

// How long a lock held by another program is waited for.
constexpr int kLockWaitMs = 5000;

// A lock on bytes [start, start + length) of file, length 0 meaning to the end
// of the file; exclusive when write is set, else shared. A lock held elsewhere
// is retried through clock until kLockWaitMs have passed. Released when the
// object goes. status() is 0 or the errno (EAGAIN when the wait ran out).
class FileLock {
 public:
  FileLock(Clock& clock, File& file, bool write, uint64_t start, uint64_t length);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  int status() const { return status_; }

 private:
  File& file_;
  uint64_t start_;
  uint64_t length_;
  int status_ = 0;
};

}  // namespace morb
