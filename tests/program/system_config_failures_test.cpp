// CFSYS.CFG on a file system that fails: what the operator sees, and that the old
// file survives every failed rewrite whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "devices/program_exit.hpp"
#include "goes/goes_config.hpp"
#include "gps/gps_config.hpp"
#include "program/startup.hpp"
#include "support/fakes.hpp"
#include "support/memory_file_system.hpp"

namespace morb {
namespace {

using test::FileOp;
using test::MemoryFileSystem;
using test::Rig;

const std::string kOldConfig(72, '\1');

struct RewriteFailure {
  const char* legend;
  FileOp op;
  int error;
  bool read_only;
  const char* line;  // row 12 of the error dialog; empty: nothing is said
};

void PrintTo(const RewriteFailure& c, std::ostream* os) { *os << c.legend; }

class SystemConfigRewriteFailures : public ::testing::TestWithParam<RewriteFailure> {};

TEST_P(SystemConfigRewriteFailures, LeaveTheOldFileWholeAndSayWhatTheWriteMet) {
  const RewriteFailure& c = GetParam();
  MemoryFileSystem fs;
  Rig rig(fs);
  fs.put(rig.dir.file("CFSYS.CFG"), kOldConfig);
  fs.read_only = c.read_only;
  if (c.error != 0) fs.fail(c.op, "CFSYS.CFG", c.error);
  if (*c.line) rig.keyboard.type("n\r");
  rig.morb.system.word(1) = 0x0202;
  int16_t status = 0;
  status = value_of(write_system_config(rig.morb));
  EXPECT_EQ(status, c.read_only ? EROFS : c.error);
  EXPECT_EQ(fs.contents(rig.dir.file("CFSYS.CFG")), kOldConfig);
  if (*c.line) {
    EXPECT_EQ(rig.screen.row_text(12).substr(0, std::string(c.line).size()), c.line);
    EXPECT_EQ(rig.keyboard.left(), 0u);
    EXPECT_TRUE(rig.morb.console.after_screen.empty());
  } else {
    // Nothing asks; the run's end says the file stayed as it was, and where.
    EXPECT_EQ(rig.screen.dump(), std::string(25, '\n'));
    EXPECT_EQ(rig.morb.console.after_screen,
              std::vector<std::string>{"morb: CFSYS.CFG not written (" + std::string(std::strerror(status)) +
                                       "): " + rig.dir.file("CFSYS.CFG") + " stays as it was"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Injected, SystemConfigRewriteFailures,
    ::testing::Values(
        RewriteFailure{"FullDisk", FileOp::kWrite, ENOSPC, false, " File I/O err.    28  writing  CFSYS.CFG"},
        RewriteFailure{"IoErrorOnWrite", FileOp::kWrite, EIO, false, " File I/O err.     5  writing  CFSYS.CFG"},
        RewriteFailure{"IoErrorOnFlush", FileOp::kSync, EIO, false, " File I/O err.     5  writing  CFSYS.CFG"},
        RewriteFailure{"RenameRefused", FileOp::kRename, EXDEV, false, " File I/O err.    18  writing  CFSYS.CFG"},
        // A file that can not be begun at all is said after the screen.
        RewriteFailure{"DirectoryNotWritable", FileOp::kOpen, EACCES, false, ""},
        RewriteFailure{"ReadOnlyMount", FileOp::kOpen, 0, true, ""}),
    [](const auto& info) { return std::string(info.param.legend); });

// CFGOES.CFG is rewritten the same way, and says the same.
TEST(GoesConfigRewrite, FailedWriteIsSaidAndTheOldFileStays) {
  for (const int error : {ENOSPC, EACCES}) {
    SCOPED_TRACE(error);
    MemoryFileSystem fs;
    Rig rig(fs);
    fs.put(rig.dir.file("CFGOES.CFG"), "old");
    // A full disk stops the write; a refused directory the making of the new file.
    fs.fail(error == ENOSPC ? FileOp::kWrite : FileOp::kOpen, "CFGOES.CFG", error);
    if (error == ENOSPC) rig.keyboard.type("n\r");
    EXPECT_EQ(value_of(write_goes_config(rig.morb.files, rig.morb.goes)), error);
    EXPECT_EQ(fs.contents(rig.dir.file("CFGOES.CFG")), "old");
    EXPECT_EQ(rig.keyboard.left(), 0u);
    EXPECT_EQ(rig.screen.row_text(12).substr(0, 41),
              error == ENOSPC ? " File I/O err.    28  writing  CFGOES.CFG" : std::string(41, ' '));
    EXPECT_EQ(rig.morb.console.after_screen.size(), error == ENOSPC ? 0u : 1u);
    if (error == EACCES) {
      EXPECT_EQ(rig.morb.console.after_screen[0], "morb: CFGOES.CFG not written (Permission denied): " +
                                                      rig.dir.file("CFGOES.CFG") + " stays as it was");
    }
  }
}

// A configuration file the running user may not write (another user's, or
// made read only) is never replaced: its refusal is said as a failed write.
TEST(ConfigRewrite, AFileTheUserMayNotWriteIsRefusedAndStays) {
  for (const char* name : {"CFSYS.CFG", "CFGOES.CFG"}) {
    SCOPED_TRACE(name);
    MemoryFileSystem fs;
    Rig rig(fs);
    fs.put(rig.dir.file(name), kOldConfig, 0444);
    rig.keyboard.type("n\r");
    const int16_t status = value_of(std::string_view(name) == "CFSYS.CFG"
                                        ? write_system_config(rig.morb)
                                        : write_goes_config(rig.morb.files, rig.morb.goes));
    EXPECT_EQ(status, EACCES);
    EXPECT_EQ(fs.contents(rig.dir.file(name)), kOldConfig);
    EXPECT_EQ(fs.mode(rig.dir.file(name)), 0444u);
    EXPECT_EQ(rig.screen.row_text(12).substr(0, 31 + std::string_view(name).size()),
              std::string(" File I/O err.    13  writing  ") + name);
    EXPECT_EQ(rig.keyboard.left(), 0u);
  }
}

TEST(SystemConfigRead, IoErrorIsTheUnusableFileStop) {
  MemoryFileSystem fs;
  Rig rig(fs);
  fs.put(rig.dir.file("CFSYS.CFG"), kOldConfig);
  fs.fail(FileOp::kRead, "CFSYS.CFG", EIO);
  rig.keyboard.type("\r");
  try {
    startup(rig.morb, "1");
    FAIL() << "start-up went on without reading CFSYS.CFG";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  // It is there, so not missing: unusable, and where it is.
  EXPECT_NE(rig.screen.dump().find(" CFSYS.CFG file unusable.  Run Setup-Configuation to rebuild.\n"
                                   " Linux path: " + rig.dir.file("CFSYS.CFG") + "\n"),
            std::string::npos)
      << rig.screen.dump();
}

// A station on a read-only file system starts: its configuration is read.
TEST(SystemConfigRead, ReadOnlyStationIsReadNotMissing) {
  MemoryFileSystem fs;
  Rig rig(fs);
  fs.put(rig.dir.file("CFSYS.CFG"), kOldConfig);
  fs.read_only = true;
  startup(rig.morb, "1");
  EXPECT_EQ(rig.morb.system.word(35), 0x0101);
  EXPECT_EQ(rig.screen.dump().find("file missing"), std::string::npos);
}

// The transmitter's and the GPS receiver's configurations: a read error fails
// the read (their callers stop the program), and short reads read the same.
TEST(BinaryConfigReads, IoErrorFailsAndShortReadsReadTheSame) {
  std::string goes_bytes(kGoesConfigFileSize, '\0'), gps_bytes(kGpsConfigFileSize, '\0');
  for (size_t i = 0; i < goes_bytes.size(); ++i) goes_bytes[i] = char(i * 5 + 1);
  for (size_t i = 0; i < gps_bytes.size(); ++i) gps_bytes[i] = char(i * 3 + 2);
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails);
    MemoryFileSystem fs;
    Rig rig(fs);
    fs.put(rig.dir.file("CFGOES.CFG"), goes_bytes);
    fs.put(rig.dir.file("CFGPS.CFG"), gps_bytes);
    if (fails) fs.fail(FileOp::kRead, "", EIO);
    else fs.short_reads("", 3);
    GoesConfig goes;
    GpsConfig gps;
    Status gps_status = Status::kFailed;
    const Status goes_status = read_goes_config(rig.morb.files, goes);
    read_gps_config(rig.morb.files, gps, gps_status);
    if (fails) {
      EXPECT_EQ(value_of(goes_status), EIO);
      EXPECT_EQ(value_of(gps_status), EIO);
    } else {
      ASSERT_TRUE(ok(goes_status));
      ASSERT_TRUE(ok(gps_status));
      const auto goes_again = encode_goes_config(goes);
      const auto gps_again = encode_gps_config(gps);
      EXPECT_EQ(std::string(goes_again.begin(), goes_again.end()), goes_bytes);
      EXPECT_EQ(std::string(gps_again.begin(), gps_again.end()), gps_bytes);
    }
    EXPECT_EQ(rig.screen.dump(), std::string(25, '\n'));  // both are read quietly
  }
}

TEST(SystemConfigRead, ShortReadsGiveEveryWord) {
  MemoryFileSystem fs;
  Rig rig(fs);
  std::string bytes(72, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i + 1);
  fs.put(rig.dir.file("CFSYS.CFG"), bytes);
  fs.short_reads("CFSYS.CFG", 5);
  int16_t status = -1;
  status = value_of(read_system_config(rig.morb));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.morb.system.word(35), int16_t(0x4847));
}

}  // namespace
}  // namespace morb
