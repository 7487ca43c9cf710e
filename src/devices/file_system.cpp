#include "devices/file_system.hpp"

#include <algorithm>
#include <cerrno>

namespace morb {

namespace {

class RefusingWrites : public File {
 public:
  RefusingWrites(std::unique_ptr<File> file, int refusal) : file_(std::move(file)), refusal_(refusal) {}
  int read_at(uint64_t offset, void* buffer, size_t n, size_t& got) override {
    return file_->read_at(offset, buffer, n, got);
  }
  int write_at(uint64_t, const void*, size_t, size_t& put) override {
    put = 0;
    return refusal_;
  }
  int size(uint64_t& bytes) override { return file_->size(bytes); }
  int sync() override { return file_->sync(); }
  int try_lock(bool exclusive, uint64_t start, uint64_t length) override {
    return exclusive ? refusal_ : file_->try_lock(false, start, length);
  }
  void unlock(uint64_t start, uint64_t length) override { file_->unlock(start, length); }

 private:
  std::unique_ptr<File> file_;
  int refusal_;
};

}  // namespace

std::unique_ptr<File> refusing_writes(std::unique_ptr<File> file, int refusal) {
  return std::make_unique<RefusingWrites>(std::move(file), refusal);
}

int read_up_to(File& file, uint64_t offset, size_t n, std::string& out) {
  // Grown a block at a time, so a large limit costs nothing on a small file.
  constexpr size_t kBlock = 65536;
  out.clear();
  size_t done = 0;
  while (done < n) {
    out.resize(done + std::min(kBlock, n - done));
    size_t got = 0;
    const int error = file.read_at(offset + done, out.data() + done, out.size() - done, got);
    if (error != 0 || got == 0) {
      out.resize(done);
      return error;
    }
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
