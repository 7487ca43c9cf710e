#pragma once
// The file system as the program uses it: files opened by path, read and written
// at positions the caller keeps, locked, flushed, and whole files replaced at
// once. The POSIX implementation serves the program; the tests use an in-memory
// one that can fail on demand.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morb {

// One open file. Every call returns 0 or an errno.
class File {
 public:
  virtual ~File() = default;
  // Up to n bytes at offset into buffer; got is how many (0 at the end of the
  // file; fewer than asked is no error).
  virtual int read_at(uint64_t offset, void* buffer, size_t n, size_t& got) = 0;
  // Up to n bytes at offset; put is how many were written.
  virtual int write_at(uint64_t offset, const void* buffer, size_t n, size_t& put) = 0;
  // The size of the file in bytes.
  virtual int size(uint64_t& bytes) = 0;
  // Flushes what was written to the disk.
  virtual int sync() = 0;
  // One attempt at an advisory lock on bytes [start, start + length), length 0
  // meaning to the end of the file; exclusive or shared. EAGAIN: held by
  // another program (never EACCES, which is a refusal to write the file).
  // The lock belongs to this open file and ends with it.
  virtual int try_lock(bool exclusive, uint64_t start, uint64_t length) = 0;
  virtual void unlock(uint64_t start, uint64_t length) = 0;
};

enum class OpenMode {
  kRead,             // must exist, read only
  kReadWrite,        // must exist
  kReadWriteCreate,  // created when missing
  kCreateNew,        // must not exist yet
  kAppendCreate,     // write only, every write at the end whatever its offset; created when missing
};

struct FileInfo {
  bool directory = false;
  uint32_t mode = 0;  // permission bits
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint64_t size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens path; error is 0 or the errno, and the result empty on failure. A file
  // that is created gets the permission bits create_mode (less the umask). To
  // write, a symbolic link is followed only when the running user owns it or
  // its owner also owns the file it leads to (an existing one); any other link
  // is refused with EACCES.
  virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode, int& error,
                                     uint32_t create_mode = 0644) = 0;
  // 0 with info filled when path exists, else the errno (ENOENT when missing).
  virtual int stat(const std::string& path, FileInfo& info) = 0;
  // Replaces the whole file at path by bytes so that a crash leaves the old file
  // or the new one, never part of one; the new file keeps the old one's
  // permission bits and, where the system allows, its owner and group. A link
  // at path is replaced, not written through. A file the running user may not
  // write is never replaced: EACCES, the file as it was. created is false only
  // when the directory can not take a new file at all, so callers can tell that
  // from a failed write or a refused file.
  virtual int replace(const std::string& path, std::string_view bytes, bool& created) = 0;
  // The names in directory dir, without "." and ".."; empty when it can not be read.
  virtual std::vector<std::string> list(const std::string& dir) = 0;
};

// The program's file system (POSIX).
FileSystem& posix_file_system();

// A file opened for reading because it may not be written (EACCES) or the file
// system refused to write it (EROFS): its writes and exclusive locks give that
// refusal, so whoever tries to write says what is wrong rather than that the
// file is not open to write.
std::unique_ptr<File> refusing_writes(std::unique_ptr<File> file, int refusal);

// Reads from offset until n bytes or the end of the file; out holds what was
// read. 0 or the errno.
int read_up_to(File& file, uint64_t offset, size_t n, std::string& out);
// Writes all of bytes at offset. 0 or the errno (EIO for a write that makes no
// progress).
int write_all_at(File& file, uint64_t offset, std::string_view bytes);

}  // namespace morb
