#include "support/memory_file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace morb::test {

namespace {

class MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem& fs, std::string path, std::shared_ptr<std::string> bytes, bool writable,
             bool appends)
      : fs_(fs), path_(std::move(path)), bytes_(std::move(bytes)), writable_(writable), appends_(appends) {}

  int read_at(uint64_t offset, void* buffer, size_t n, size_t& got) override {
    got = 0;
    if (int error = fs_.injected(FileOp::kRead, path_); error != 0) return error;
    if (offset >= bytes_->size()) return 0;
    got = std::min({n, bytes_->size() - size_t(offset), fs_.read_limit(path_)});
    std::memcpy(buffer, bytes_->data() + offset, got);
    return 0;
  }

  int write_at(uint64_t offset, const void* buffer, size_t n, size_t& put) override {
    put = 0;
    if (!writable_) return EBADF;
    if (int error = fs_.injected(FileOp::kWrite, path_); error != 0) return error;
    if (appends_) offset = bytes_->size();
    if (bytes_->size() < offset + n) bytes_->resize(size_t(offset + n), '\0');
    std::memcpy(bytes_->data() + offset, buffer, n);
    put = n;
    return 0;
  }

  int size(uint64_t& bytes) override {
    bytes = bytes_->size();
    return 0;
  }

  int sync() override { return fs_.injected(FileOp::kSync, path_); }

  int try_lock(bool exclusive, uint64_t, uint64_t) override {
    if (exclusive && !writable_) return EBADF;
    if (int error = fs_.injected(FileOp::kLock, path_); error != 0) return error;
    return fs_.lock_held(path_) ? EAGAIN : 0;
  }
  void unlock(uint64_t, uint64_t) override {}

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<std::string> bytes_;
  bool writable_;
  bool appends_;  // every write at the end, as O_APPEND
};

}  // namespace

std::string MemoryFileSystem::upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string MemoryFileSystem::base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string MemoryFileSystem::parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void MemoryFileSystem::make_directory(const std::string& path) {
  for (std::string dir = path; dirs_.insert(dir).second && dir != "/";) dir = parent(dir);
}

void MemoryFileSystem::put(const std::string& path, std::string bytes, uint32_t mode) {
  make_directory(parent(path));
  files_[path] = Node{std::make_shared<std::string>(std::move(bytes)), mode};
}

std::string MemoryFileSystem::contents(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) throw std::runtime_error("no file " + path + " in the memory file system");
  return *it->second.bytes;
}

uint32_t MemoryFileSystem::mode(const std::string& path) const {
  auto it = files_.find(path);
  if (it == files_.end()) throw std::runtime_error("no file " + path + " in the memory file system");
  return it->second.mode;
}

void MemoryFileSystem::fail(FileOp op, std::string name, int error, int after, int times) {
  faults_.push_back(Fault{op, upper(std::move(name)), error, after, times});
}

void MemoryFileSystem::short_reads(std::string name, size_t bytes) { short_reads_[upper(std::move(name))] = bytes; }

int MemoryFileSystem::calls(FileOp op, const std::string& name) const {
  auto it = calls_.find({op, upper(name)});
  return it == calls_.end() ? 0 : it->second;
}

int MemoryFileSystem::injected(FileOp op, const std::string& path) {
  const std::string name = upper(base_name(path));
  ++calls_[{op, name}];
  for (Fault& f : faults_) {
    if (f.op != op || (!f.name.empty() && f.name != name) || f.times == 0) continue;
    if (f.after > 0) {
      --f.after;
      continue;
    }
    if (f.times > 0) --f.times;
    return f.error;
  }
  return 0;
}

size_t MemoryFileSystem::read_limit(const std::string& path) const {
  auto it = short_reads_.find(upper(base_name(path)));
  if (it == short_reads_.end()) it = short_reads_.find("");
  return it == short_reads_.end() ? SIZE_MAX : it->second;
}

std::unique_ptr<File> MemoryFileSystem::open(const std::string& path, OpenMode mode, int& error,
                                             uint32_t create_mode) {
  const bool writes = mode != OpenMode::kRead;
  auto refuse = [&](int e) {
    error = e;
    return std::unique_ptr<File>();
  };
  if (directory(path)) return refuse(EISDIR);
  auto it = files_.find(path);
  const bool creates = it == files_.end() && (mode == OpenMode::kReadWriteCreate || mode == OpenMode::kCreateNew ||
                                              mode == OpenMode::kAppendCreate);
  if (it == files_.end() && !creates) return refuse(ENOENT);
  if (it != files_.end() && mode == OpenMode::kCreateNew) return refuse(EEXIST);
  if (creates && !directory(parent(path))) return refuse(ENOENT);
  if (writes && read_only) return refuse(EROFS);
  if (it != files_.end() && writes && (it->second.mode & 0200) == 0) return refuse(EACCES);
  if (it != files_.end() && (it->second.mode & 0400) == 0) return refuse(EACCES);
  if (int e = injected(FileOp::kOpen, path); e != 0) return refuse(e);
  if (creates) it = files_.emplace(path, Node{std::make_shared<std::string>(), create_mode & 0777}).first;
  error = 0;
  return std::make_unique<MemoryFile>(*this, path, it->second.bytes, writes, mode == OpenMode::kAppendCreate);
}

int MemoryFileSystem::stat(const std::string& path, FileInfo& info) {
  if (directory(path)) {
    info = FileInfo{true, 0755, 0, 0, 0};
    return 0;
  }
  auto it = files_.find(path);
  if (it == files_.end()) return ENOENT;
  info = FileInfo{false, it->second.mode, 0, 0, uint64_t(it->second.bytes->size())};
  return 0;
}

int MemoryFileSystem::replace(const std::string& path, std::string_view bytes, bool& created) {
  created = false;
  if (!directory(parent(path))) return ENOENT;
  if (read_only) return EROFS;
  auto old = files_.find(path);
  if (old != files_.end() && (old->second.mode & 0200) == 0) {
    created = true;  // refused by the file itself, as a write would be
    return EACCES;
  }
  if (int e = injected(FileOp::kOpen, path); e != 0) return e;
  created = true;
  for (FileOp op : {FileOp::kWrite, FileOp::kSync, FileOp::kRename})
    if (int e = injected(op, path); e != 0) return e;
  const uint32_t mode = old == files_.end() ? 0644 : old->second.mode;
  files_[path] = Node{std::make_shared<std::string>(bytes), mode};
  return 0;
}

std::vector<std::string> MemoryFileSystem::list(const std::string& dir) {
  std::vector<std::string> names;
  if (!directory(dir)) return names;
  auto child = [&](const std::string& path) { return path != dir && parent(path) == dir; };
  for (const auto& d : dirs_)
    if (child(d)) names.push_back(base_name(d));
  for (const auto& [path, node] : files_)
    if (child(path)) names.push_back(base_name(path));
  return names;
}

}  // namespace morb::test
