// The file system of the program: POSIX calls, retried when a signal cuts them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "devices/atomic_file.hpp"
#include "devices/file_system.hpp"

namespace morb {

namespace {

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int read_at(uint64_t offset, void* buffer, size_t n, size_t& got) override {
    got = 0;
    ssize_t r;
    do r = ::pread(fd_, buffer, n, off_t(offset));
    while (r < 0 && errno == EINTR);
    if (r < 0) return errno;
    got = size_t(r);
    return 0;
  }

  int write_at(uint64_t offset, const void* buffer, size_t n, size_t& put) override {
    put = 0;
    ssize_t r;
    do r = ::pwrite(fd_, buffer, n, off_t(offset));
    while (r < 0 && errno == EINTR);
    if (r < 0) return errno;
    put = size_t(r);
    return 0;
  }

  int size(uint64_t& bytes) override {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return errno;
    bytes = uint64_t(st.st_size);
    return 0;
  }

  int sync() override { return ::fsync(fd_) == 0 ? 0 : errno; }

  // Open-file-description locks: they belong to this open, so closing another
  // descriptor of the same file elsewhere in the process does not release them.
  int try_lock(bool exclusive, uint64_t start, uint64_t length) override {
    return set_lock(exclusive ? F_WRLCK : F_RDLCK, start, length);
  }
  void unlock(uint64_t start, uint64_t length) override { set_lock(F_UNLCK, start, length); }

 private:
  int set_lock(short type, uint64_t start, uint64_t length) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length);
    int r;
    do r = ::fcntl(fd_, F_OFD_SETLK, &fl);
    while (r != 0 && errno == EINTR);
    if (r == 0) return 0;
    // Some systems say EACCES for a lock held elsewhere: one answer for that.
    return errno == EACCES ? EAGAIN : errno;
  }

  int fd_;
};

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kReadWriteCreate:
      return O_RDWR | O_CREAT;
    case OpenMode::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::string& path, OpenMode mode, int& error, uint32_t create_mode) override {
    int fd;
    do fd = ::open(path.c_str(), open_flags(mode) | O_CLOEXEC, mode_t(create_mode));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    error = 0;
    return std::make_unique<PosixFile>(fd);
  }

  int stat(const std::string& path, FileInfo& info) override {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return errno;
    info = FileInfo{S_ISDIR(st.st_mode), uint32_t(st.st_mode & 07777), uint32_t(st.st_uid), uint32_t(st.st_gid),
                    uint64_t(st.st_size)};
    return 0;
  }

  int replace(const std::string& path, std::string_view bytes, bool& created) override {
    return write_file_atomically(path, bytes, &created);
  }

  std::vector<std::string> list(const std::string& dir) override {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
  }
};

}  // namespace

FileSystem& posix_file_system() {
  static PosixFileSystem files;
  return files;
}

}  // namespace morb
