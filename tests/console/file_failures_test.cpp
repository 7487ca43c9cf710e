// Every way opening, reading or writing a file on the file channel can fail, and
// the error dialog each one shows.
#include <gtest/gtest.h>

#include "devices/exit_status.hpp"
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "console/file_access.hpp"
#include "devices/program_exit.hpp"
#include "support/fakes.hpp"
#include "support/memory_file_system.hpp"

namespace morb {
namespace {

using test::FileOp;
using test::MemoryFileSystem;
using test::Rig;

// Names the call that is made to fail. The last three need an open that works first; kOpen ends
// the case at open_file.
enum class Step { kOpen, kReadLine, kReadExact, kWrite };

// One row of the table. A failure comes either from an error injected into the file system or from
// the state of the file: mode 0, a read-only mount, or a file already there for "NEW".
struct ChannelFailure {
  const char* legend;
  Step step;
  const char* open_status;
  FileOp op;
  int error;            // injected on X.DAT; 0: none
  bool exists = true;   // X.DAT is there before
  uint32_t mode = 0644;
  bool read_only = false;
  const char* line = "";  // row 12 of the error dialog
};

// GoogleTest finds this by argument-dependent lookup and prints the legend of a failing row
// instead of the raw bytes of the struct.
void PrintTo(const ChannelFailure& c, std::ostream* os) { *os << c.legend; }

class ChannelFailures : public ::testing::TestWithParam<ChannelFailure> {};

// An open failure shows its dialog inside open_file, while a failed read or write returns a status
// that check_read or check_write turns into the dialog. Each row therefore meets one question, and
// one typed "n" answers it.
TEST_P(ChannelFailures, ShowTheErrorDialogWithTheirStatusAndGoOnAfterNo) {
  const ChannelFailure& c = GetParam();
  MemoryFileSystem fs;
  Rig rig(fs);
  // A row without the file still gets its directory, so that the create has a place to fail in.
  if (c.exists) fs.put(rig.dir.file("X.DAT"), "line one\r\nline two\r\n", c.mode);
  else fs.make_directory(rig.dir.path());
  // Set after the file is in place, so the setup itself does not meet the read-only state.
  fs.read_only = c.read_only;
  if (c.error != 0) fs.fail(c.op, "X.DAT", c.error);
  // Queued before the first call because open_file may already ask the question.
  rig.keyboard.type("n\r");

  std::string name = "X.DAT";
  FileChannel channel;
  const OpenedFile opened = open_file(rig.morb.files, file_kind::kText, name, 0, c.open_status, true, channel);
  int16_t status = opened.status;
  if (c.step == Step::kOpen) {
    EXPECT_FALSE(opened.open);
  } else {
    ASSERT_TRUE(opened.open) << status;
    std::string line;
    // Four bytes out of the 20 in the file, so running out of data can not be the reason the
    // record read fails.
    char bytes[4];
    switch (c.step) {
      case Step::kReadLine:
        status = channel.read_line(line);
        break;
      case Step::kReadExact:
        status = channel.read_exact(bytes, sizeof bytes);
        break;
      // Stands for kWrite; kOpen was dealt with by the branch above.
      default:
        status = channel.write_all("new", 3);
        break;
    }
    EXPECT_NE(status, 0);
    // The check that is called decides the word in the dialog, "reading" or "writing". The result
    // is true because the answer was no.
    const bool went_on = c.step == Step::kWrite ? check_write(rig.morb.files, name, status)
                                                : check_read(rig.morb.files, name, status);
    EXPECT_TRUE(went_on);
  }
  // Compared only over the length of the expected text, so what follows the file name is left
  // open. The number is right-aligned: 5 and 13 end in the same column.
  EXPECT_EQ(rig.screen.row_text(12).substr(0, std::string(c.line).size()), c.line);
  EXPECT_NE(rig.screen.row_text(13).find("Do you want to abort program(Y/N)>N"), std::string::npos);
  // Both keys were used, and by a single question: a second one would have found no answer
  // waiting.
  EXPECT_EQ(rig.keyboard.left(), 0u);
  if (c.exists) {
    // Neither the failed open nor the failed write of "new" may have changed the old bytes.
    EXPECT_EQ(fs.contents(rig.dir.file("X.DAT")), "line one\r\nline two\r\n");
  }
}

// The numbers in the dialog are Linux errno values: 5 EIO, 13 EACCES, 17 EEXIST, 28 ENOSPC, 30
// EROFS. Four rows inject 0 and reach their error through mode 0, read_only or "NEW" over an
// existing file.
INSTANTIATE_TEST_SUITE_P(
    Injected, ChannelFailures,
    ::testing::Values(
        ChannelFailure{"OpenIoError", Step::kOpen, "OLD", FileOp::kOpen, EIO, true, 0644, false,
                       " File I/O err.     5  opening  X.DAT"},
        ChannelFailure{"OpenNotPermitted", Step::kOpen, "OLD", FileOp::kOpen, 0, true, 0, false,
                       " File I/O err.    13  opening  X.DAT"},
        ChannelFailure{"CreateOnAFullDisk", Step::kOpen, "UNKNOWN", FileOp::kOpen, ENOSPC, false, 0644, false,
                       " File I/O err.    28  opening  X.DAT"},
        ChannelFailure{"CreateOnAReadOnlyMount", Step::kOpen, "UNKNOWN", FileOp::kOpen, 0, false, 0644, true,
                       " File I/O err.    30  opening  X.DAT"},
        ChannelFailure{"NewOverAnOldFile", Step::kOpen, "NEW", FileOp::kOpen, 0, true, 0644, false,
                       " File I/O err.    17  opening  X.DAT"},
        ChannelFailure{"LineReadIoError", Step::kReadLine, "OLD", FileOp::kRead, EIO, true, 0644, false,
                       " File I/O err.     5  reading  X.DAT"},
        ChannelFailure{"RecordReadIoError", Step::kReadExact, "OLD", FileOp::kRead, EIO, true, 0644, false,
                       " File I/O err.     5  reading  X.DAT"},
        ChannelFailure{"WriteOnAFullDisk", Step::kWrite, "OLD", FileOp::kWrite, ENOSPC, true, 0644, false,
                       " File I/O err.    28  writing  X.DAT"},
        ChannelFailure{"WriteIoError", Step::kWrite, "OLD", FileOp::kWrite, EIO, true, 0644, false,
                       " File I/O err.     5  writing  X.DAT"},
        // An old file on a read-only mount is opened to be read; a write says why it fails.
        ChannelFailure{"WriteOnAReadOnlyMount", Step::kWrite, "OLD", FileOp::kWrite, 0, true, 0644, true,
                       " File I/O err.    30  writing  X.DAT"}),
    [](const auto& info) { return std::string(info.param.legend); });

// A file system that hands over a few bytes per read gives the same lines.
TEST(ChannelReads, ShortReadsGiveTheSameLinesAndRecords) {
  MemoryFileSystem fs;
  Rig rig(fs);
  // One line ends in CR LF and one in a bare LF, and Ctrl-Z ends the text. The literal is split
  // after \x1a because the "af" that follows would be read as part of the hex escape.
  fs.put(rig.dir.file("X.DAT"), "line one\r\nline two\n\x1a" "after ctrl-z");
  // One byte per read puts the CR and the LF of the first line into separate reads.
  fs.short_reads("X.DAT", 1);
  std::string name = "X.DAT";
  FileChannel channel;
  ASSERT_TRUE(open_file(rig.morb.files, file_kind::kText, name, 0, "OLD", true, channel).open);
  std::string line;
  EXPECT_EQ(channel.read_line(line), 0);
  EXPECT_EQ(line, "line one");
  EXPECT_EQ(channel.read_line(line), 0);
  EXPECT_EQ(line, "line two");
  // Ctrl-Z counts as the end for line reads although 12 more bytes follow it.
  EXPECT_EQ(channel.read_line(line), kEndOfFile);
  channel.rewind();
  // Eight bytes of text, CR, LF and "li" make 12: a record takes line ends as plain data.
  char bytes[12];
  EXPECT_EQ(channel.read_exact(bytes, sizeof bytes), 0);
  EXPECT_EQ(std::string(bytes, sizeof bytes), "line one\r\nli");
  // 25 empty rows: reaching the end of the file showed no dialog.
  EXPECT_EQ(rig.screen.dump(), std::string(25, '\n'));
}

// MET.DAT is written on at its end; the bytes before stay.
TEST(ChannelWrites, MetDatGoesOnAtItsEnd) {
  MemoryFileSystem fs;
  Rig rig(fs);
  // The DOS-style directory leads to DATA/MET.DAT below the rig's directory. The name passed to
  // open_file stays empty, since this kind of file is found through data_dir.
  rig.morb.xbtmet.data_dir = "DATA\\";
  fs.put(rig.dir.file("DATA/MET.DAT"), "old\r\n");
  std::string name;
  FileChannel channel;
  ASSERT_TRUE(open_file(rig.morb.files, file_kind::kMetDat, name, 0, "OLD", true, channel).open);
  EXPECT_EQ(channel.write_all("new\r\n", 5), 0);
  EXPECT_EQ(fs.contents(rig.dir.file("DATA/MET.DAT")), "old\r\nnew\r\n");
}

// Ending from the error dialog writes CFSYS.CFG first; when that write fails
// too, its own dialog comes once, and either answer there ends the program.
TEST(AbortAnswer, YesEndsTheProgramEvenWhenCfsysCanNotBeWritten) {
  for (const char* second : {"y\r", "n\r"}) {
    SCOPED_TRACE(second);
    MemoryFileSystem fs;
    Rig rig(fs);
    fs.put(rig.dir.file("CFSYS.CFG"), std::string(72, '\1'));
    fs.fail(FileOp::kWrite, "CFSYS.CFG", ENOSPC);
    // The first "y" answers the dialog for MET.DAT, the second answer goes to the one for
    // CFSYS.CFG.
    rig.keyboard.type(std::string("y\r") + second);
    try {
      // The status is handed over directly, so no channel has to be opened or to fail here.
      check_write(rig.morb.files, "MET.DAT", ENOSPC);
      FAIL() << "the operator's yes did not end the program";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, exit_status::kStationError);
    }
    EXPECT_EQ(rig.keyboard.left(), 0u);
    // One attempt only: neither answer in the second dialog tries the write again.
    EXPECT_EQ(fs.calls(FileOp::kWrite, "CFSYS.CFG"), 1);
    EXPECT_EQ(rig.screen.row_text(12).substr(0, 40), " File I/O err.    28  writing  CFSYS.CFG");
    const std::string screen = rig.screen.dump();
    const size_t stop = screen.find("Stop - Program terminated.");
    ASSERT_NE(stop, std::string::npos);
    // Searching on from just behind the first match shows that the closing message was written
    // once.
    EXPECT_EQ(screen.find("Stop - Program terminated.", stop + 1), std::string::npos);
    EXPECT_EQ(fs.contents(rig.dir.file("CFSYS.CFG")), std::string(72, '\1'));
  }
}

// The same on a real read-only mount (a private bind mount in a child process,
// where the system allows one): the old file opens, a write says EROFS.
TEST(ReadOnlyMount, OldFileOpensForReadingAndAWriteSaysEROFS) {
  // Without a MemoryFileSystem the rig works on real files, and X.DAT is written before the
  // directory becomes read-only.
  Rig rig;
  rig.dir.write("X.DAT", "line one\r\n");
  const std::string dir = rig.dir.path();
  // Kept apart from 0 to 4, which the child uses for its own results.
  constexpr int kNoMount = 77;
  // The mounts are made in a child so that they vanish with it and the parent keeps a writable
  // directory.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order matters. A new mount namespace comes first, then "/" is made private so that
    // nothing spreads back to the parent's namespace. The bind turns the directory into a mount
    // point of its own, and only the remount makes it read-only, because Linux ignores MS_RDONLY
    // on the first bind.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      _exit(kNoMount);
    rig.keyboard.type("n\r");
    std::string name = "X.DAT", line;
    FileChannel channel;
    // Test macros would record a failure only in the child's copy of the process, so each step
    // reports through its own exit code. _exit also skips the exit handlers copied from the
    // parent.
    if (!open_file(rig.morb.files, file_kind::kText, name, 0, "OLD", true, channel).open) _exit(1);
    if (channel.read_line(line) != 0 || line != "line one") _exit(2);
    const int16_t status = channel.write_all("x", 1);
    if (status != EROFS || !check_write(rig.morb.files, name, status)) _exit(3);
    // rfind from position 0 can match only at the start of the row, so this asks for a prefix.
    if (rig.screen.row_text(12).rfind(" File I/O err.    30  writing  X.DAT", 0) != 0) _exit(4);
    _exit(0);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  // The exit code has a meaning only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(wstatus));
  if (WEXITSTATUS(wstatus) == kNoMount) GTEST_SKIP() << "no private read-only mount can be made here";
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  EXPECT_EQ(rig.dir.read("X.DAT"), "line one\r\n");
}

}  // namespace
}  // namespace morb
