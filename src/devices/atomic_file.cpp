#include "devices/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace morb {

int write_file_atomically(const std::string& path, std::string_view bytes, bool* created) {
  if (created) *created = false;
  std::string dir = ".";
  if (auto slash = path.rfind('/'); slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
  // A rename needs only the directory's leave: a file this user may not write
  // (another user's, or made read only) would otherwise be replaced and change
  // hands. A link is replaced itself, whoever may write where it leads.
  if (struct stat own{}; lstat(path.c_str(), &own) == 0 && !S_ISLNK(own.st_mode) &&
                         faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
    if (created) *created = true;  // the file refuses, not the directory: said like a failed write
    return EACCES;
  }
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return errno;
  if (created) *created = true;
  auto fail = [&](int err) {
    close(fd);
    unlink(temp.c_str());
    return err;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += size_t(n);
  }
  // Keep the old file's owner, group and permission bits where there is one. An
  // owner we may not give (EPERM: not privileged; EINVAL: an id this user
  // namespace can not name) leaves the new file ours. The owner goes first,
  // since changing it clears the set-id bits.
  if (struct stat st{}; stat(path.c_str(), &st) == 0) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM && errno != EINVAL) return fail(errno);
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, 0644);
  }
  if (fsync(fd) != 0) return fail(errno);
  if (close(fd) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return err;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return err;
  }
  if (int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return 0;
}

}  // namespace morb
