// The file-system seam: the POSIX implementation, and the helpers that loop over
// partial reads and writes.
#include "devices/file_system.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "devices/dos_paths.hpp"
#include "support/fakes.hpp"
#include "support/memory_file_system.hpp"

namespace morb {
namespace {

using test::FileOp;
using test::MemoryFileSystem;
using test::TempDir;

TEST(PosixFileSystem, OpenModesAndTheirRefusals) {
  TempDir d;
  FileSystem& fs = posix_file_system();
  int error = 0;
  EXPECT_FALSE(fs.open(d.file("MET.DAT"), OpenMode::kRead, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(fs.open(d.file("MET.DAT"), OpenMode::kReadWrite, error));
  EXPECT_EQ(error, ENOENT);
  ASSERT_TRUE(fs.open(d.file("MET.DAT"), OpenMode::kCreateNew, error));
  EXPECT_FALSE(fs.open(d.file("MET.DAT"), OpenMode::kCreateNew, error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_FALSE(fs.open(d.path(), OpenMode::kReadWrite, error));
  EXPECT_EQ(error, EISDIR);

  auto rw = fs.open(d.file("MET.DAT"), OpenMode::kReadWriteCreate, error);
  ASSERT_TRUE(rw);
  EXPECT_EQ(write_all_at(*rw, 3, "abc"), 0);
  EXPECT_EQ(rw->sync(), 0);
  uint64_t size = 0;
  EXPECT_EQ(rw->size(size), 0);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(d.read("MET.DAT"), std::string("\0\0\0abc", 6));

  auto ro = fs.open(d.file("MET.DAT"), OpenMode::kRead, error);
  ASSERT_TRUE(ro);
  std::string bytes;
  EXPECT_EQ(read_up_to(*ro, 4, 100, bytes), 0);
  EXPECT_EQ(bytes, "bc");
  size_t put = 0;
  EXPECT_EQ(ro->write_at(0, "x", 1, put), EBADF);
  EXPECT_EQ(put, 0u);
}

TEST(PosixFileSystem, LockHeldByAnotherOpenIsRefusedUntilReleased) {
  TempDir d;
  d.write("PROBE.DIR", std::string(100, ' '));
  FileSystem& fs = posix_file_system();
  int error = 0;
  auto first = fs.open(d.file("PROBE.DIR"), OpenMode::kReadWrite, error);
  auto second = fs.open(d.file("PROBE.DIR"), OpenMode::kReadWrite, error);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->try_lock(true, 50, 50), 0);
  const int held = second->try_lock(false, 60, 10);
  EXPECT_TRUE(held == EAGAIN || held == EACCES) << held;
  EXPECT_EQ(second->try_lock(true, 0, 50), 0);  // the bytes before are free
  second->unlock(0, 50);
  first->unlock(50, 50);
  EXPECT_EQ(second->try_lock(false, 60, 10), 0);
}

TEST(PosixFileSystem, StatAndListing) {
  TempDir d;
  d.write("Data/probe.dir", "12345");
  FileSystem& fs = posix_file_system();
  FileInfo info;
  ASSERT_EQ(fs.stat(d.file("Data/probe.dir"), info), 0);
  EXPECT_FALSE(info.directory);
  EXPECT_EQ(info.size, 5u);
  ASSERT_EQ(fs.stat(d.file("Data"), info), 0);
  EXPECT_TRUE(info.directory);
  EXPECT_EQ(fs.stat(d.file("none"), info), ENOENT);
  EXPECT_EQ(fs.list(d.path()), std::vector<std::string>{"Data"});
  EXPECT_TRUE(fs.list(d.file("none")).empty());
}

// Partial transfers are no errors: the helpers go on until all is moved.
TEST(FileTransfers, ShortReadsAreJoinedAndAnErrorStopsThem) {
  MemoryFileSystem fs;
  fs.put("/s/TESAC.DAT", "0123456789");
  fs.short_reads("tesac.dat", 3);
  int error = 0;
  auto f = fs.open("/s/TESAC.DAT", OpenMode::kReadWrite, error);
  ASSERT_TRUE(f);
  std::string bytes;
  EXPECT_EQ(read_up_to(*f, 1, 8, bytes), 0);
  EXPECT_EQ(bytes, "12345678");
  EXPECT_EQ(read_up_to(*f, 8, 8, bytes), 0);
  EXPECT_EQ(bytes, "89");

  fs.fail(FileOp::kRead, "TESAC.DAT", EIO, /*after=*/1);
  EXPECT_EQ(read_up_to(*f, 0, 8, bytes), EIO);
  EXPECT_EQ(bytes, "012");  // what came before the error
  fs.fail(FileOp::kWrite, "TESAC.DAT", ENOSPC);
  EXPECT_EQ(write_all_at(*f, 0, "x"), ENOSPC);
  EXPECT_EQ(fs.contents("/s/TESAC.DAT"), "0123456789");
}

TEST(DosPaths, NamesAreMatchedOnTheirOwnFileSystem) {
  MemoryFileSystem fs;
  fs.put("/ship/Data/PROBE.dir", "x");
  DosPaths paths("/station", {{'C', "/ship"}}, fs);
  EXPECT_EQ(paths.resolve("C:\\DATA\\PROBE.DIR"), "/ship/Data/PROBE.dir");
  EXPECT_EQ(paths.resolve("C:\\DATA\\MET.DAT"), "/ship/Data/MET.DAT");
  EXPECT_EQ(&paths.files(), &fs);
}

}  // namespace
}  // namespace morb
