#include "devices/file_system.hpp"

#include <cerrno>

namespace morb {

int read_up_to(File& file, uint64_t offset, size_t n, std::string& out) {
  out.assign(n, '\0');
  size_t done = 0;
  while (done < n) {
    size_t got = 0;
    if (int error = file.read_at(offset + done, out.data() + done, n - done, got); error != 0) {
      out.resize(done);
      return error;
    }
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  return 0;
}

int write_all_at(File& file, uint64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t put = 0;
    if (int error = file.write_at(offset + done, bytes.data() + done, bytes.size() - done, put); error != 0)
      return error;
    if (put == 0) return EIO;
    done += put;
  }
  return 0;
}

}  // namespace morb
