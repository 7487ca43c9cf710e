#pragma once
// A file system held in memory for the tests, which fails on demand: a full
// disk, an I/O error, a refused permission, a read-only mount, short reads and
// locks held by another program.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/file_system.hpp"

namespace morb::test {

// The step a failure is injected into. kOpen also stands for the making of the
// temporary file that begins a replace; kRename is its last step.
enum class FileOp { kOpen, kRead, kWrite, kSync, kLock, kRename };

class MemoryFileSystem : public FileSystem {
 public:
  // A file with its parent directories. A mode without the owner's write bit
  // (0200) is a file the running user may not write: opening it to write and
  // replacing it give EACCES.
  void put(const std::string& path, std::string bytes, uint32_t mode = 0644);
  void make_directory(const std::string& path);
  bool exists(const std::string& path) const { return files_.count(path) != 0; }
  // The bytes of a file; the test fails with an exception when it is missing.
  std::string contents(const std::string& path) const;
  uint32_t mode(const std::string& path) const;

  // Calls of op on files whose last path component is name (without regard to
  // case; empty: every file) fail with error once `after` of them have
  // succeeded, `times` times (-1: from then on).
  void fail(FileOp op, std::string name, int error, int after = 0, int times = -1);
  // Each read of name (empty: of every file) gives at most bytes bytes: a short
  // read, as a pipe or a network file system may give.
  void short_reads(std::string name, size_t bytes);
  // Another program holds a lock on name.
  void hold_lock(std::string name) { held_.insert(upper(name)); }
  // The file system is mounted read only: opening to write, creating and
  // replacing give EROFS.
  bool read_only = false;

  // How many calls of op were made on name (as fail() matches it).
  int calls(FileOp op, const std::string& name) const;

  std::unique_ptr<File> open(const std::string& path, OpenMode mode, int& error,
                             uint32_t create_mode = 0644) override;
  int stat(const std::string& path, FileInfo& info) override;
  int replace(const std::string& path, std::string_view bytes, bool& created) override;
  std::vector<std::string> list(const std::string& dir) override;

  // For the open files: 0, or the injected errno of this call of op on path.
  int injected(FileOp op, const std::string& path);
  size_t read_limit(const std::string& path) const;
  bool lock_held(const std::string& path) const { return held_.count(upper(base_name(path))) != 0; }

 private:
  struct Node {
    std::shared_ptr<std::string> bytes;
    uint32_t mode = 0644;
  };
  struct Fault {
    FileOp op;
    std::string name;
    int error;
    int after;
    int times;
  };
  static std::string upper(std::string s);
  static std::string base_name(const std::string& path);
  static std::string parent(const std::string& path);
  bool directory(const std::string& path) const { return dirs_.count(path) != 0; }

  std::map<std::string, Node> files_;
  std::set<std::string> dirs_{"/"};
  std::vector<Fault> faults_;
  std::map<std::string, size_t> short_reads_;
  std::set<std::string> held_;
  std::map<std::pair<FileOp, std::string>, int> calls_;
};

}  // namespace morb::test
