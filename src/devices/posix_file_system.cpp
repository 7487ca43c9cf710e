// The file system of the program: POSIX calls, retried when a signal cuts them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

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
    case OpenMode::kAppendCreate:
      return O_WRONLY | O_APPEND | O_CREAT;
  }
  return O_RDONLY;
}

int open_retrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// How many links one opening follows at most (as the kernel's limit).
constexpr int kMostLinks = 40;

// Opens path to write, following a link only when the running user owns it or
// the link's owner also owns the file it leads to: a link planted in a station
// another user may write must not lead this run's writes into a file of someone
// else. Each link is judged by the link itself (held open with O_PATH, so its
// owner and its text come from the same link) and the file is opened with
// O_NOFOLLOW, so nothing can be swapped in between the judging and the open. A
// link of another user never creates the file it names. 0 with fd, or the
// errno (EACCES for a refused link).
int open_to_write(const std::string& path, int flags, mode_t mode, int links_left, int& fd) {
  // A file that turns into a link (or back) between the steps is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    fd = open_retrying(path, flags | O_NOFOLLOW, mode);
    if (fd >= 0) return 0;
    if (errno != ELOOP) return errno;
    const int link = open_retrying(path, O_PATH | O_NOFOLLOW, 0);
    if (link < 0) {
      if (errno == ENOENT) continue;
      return errno;
    }
    struct stat link_info{};
    char text[PATH_MAX];
    ssize_t length = -1;
    if (::fstat(link, &link_info) == 0 && S_ISLNK(link_info.st_mode))
      length = ::readlinkat(link, "", text, sizeof text);
    const int read_error = errno;
    ::close(link);
    if (!S_ISLNK(link_info.st_mode)) continue;
    if (length < 0) return read_error;
    if (length == 0) return ENOENT;
    if (size_t(length) >= sizeof text) return ENAMETOOLONG;
    if (links_left == 0) return ELOOP;
    std::string target(text, size_t(length));
    if (target[0] != '/') {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    if (link_info.st_uid == ::geteuid()) return open_to_write(target, flags, mode, links_left - 1, fd);
    // Someone else's link: the file must be there and its owner's; looked at
    // first, so that a file of a third user is not even opened.
    struct stat target_info{};
    if (::stat(target.c_str(), &target_info) != 0 || target_info.st_uid != link_info.st_uid) return EACCES;
    if (const int error = open_to_write(target, flags & ~O_CREAT, mode, links_left - 1, fd); error != 0)
      return error == ENOENT ? EACCES : error;
    if (::fstat(fd, &target_info) != 0 || target_info.st_uid != link_info.st_uid) {
      ::close(fd);
      fd = -1;
      return EACCES;
    }
    return 0;
  }
  return ELOOP;
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::string& path, OpenMode mode, int& error, uint32_t create_mode) override {
    const int flags = open_flags(mode);
    int fd = -1;
    if (mode == OpenMode::kRead) {
      fd = open_retrying(path, flags, mode_t(create_mode));
      error = fd < 0 ? errno : 0;
    } else {
      error = open_to_write(path, flags, mode_t(create_mode), kMostLinks, fd);
    }
    if (error != 0) return nullptr;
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
