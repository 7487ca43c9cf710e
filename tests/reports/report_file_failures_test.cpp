// The report files on a file system that fails: each failure shows its error
// dialog, and a drop or a MET record is never left marked as sent by a write
// that failed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "program/morb.hpp"
#include "program/report_steps.hpp"
#include "reports/data_fixtures.hpp"
#include "reports/probe_dir.hpp"
#include "reports/xbt_drop.hpp"
#include "support/memory_file_system.hpp"

namespace morb::test {
namespace {

const std::string kRecord22 = probe_line(5, 22, 99, 3, 6, 1, 2, 100, " 10.000", "  20.000", 0);
const std::string kRecord23 = probe_line(5, 23, 99, 3, 7, 12, 34, 4150, "-12.508", " 145.250", 0, "PQR");
const std::string kProbeDir = kRecord22 + "\r\n" + kRecord23 + "\r\n";
const std::string kDropName = "05990307.023";
constexpr uid_t kNobody = 65534;

// Drops 22 and 23 in DATA\ of a station held in memory; drop 23 is asked for.
struct MemoryDropRig {
  MemoryDropRig() : rig(fs) {
    rig.morb.xbtmet.data_dir = "DATA\\";
    rig.morb.xbtmet.data_dir.resize(50, ' ');
    rig.morb.report.values[kRequestedDropValue] = 23;
    rig.morb.system.word(23) = 7;  // the sent mark
    fs.put(probe_dir_path(), kProbeDir);
    fs.put(drop_path(), drop_file());
  }
  std::string probe_dir_path() const { return rig.dir.file("DATA/PROBE.DIR"); }
  std::string drop_path() const { return rig.dir.file("DATA/" + kDropName); }
  static std::string drop_file() { return drop_file_bytes(sample_record(5, 23, 4150, 150), true); }
  MemoryFileSystem fs;
  Rig rig;
};

struct StampFailure {
  const char* legend;
  const char* file;  // where the failure is injected
  FileOp op;
  int error;
  int after = 0;   // calls that succeed first
  int times = -1;  // -1: every call from then on
  bool lock_held = false;
  bool read_only = false;
  int dialogs = 1;
  const char* line = "";         // row 12 of the last error dialog
  bool probe_dir_stamped = false;
  bool drop_checked = true;      // false: what happens to the drop file is not this row's concern
  const char* said = "";         // a line the screen shows besides the dialog
  size_t keys_left = 0;
};

void PrintTo(const StampFailure& c, std::ostream* os) { *os << c.legend; }

class StampFailures : public ::testing::TestWithParam<StampFailure> {};

TEST_P(StampFailures, ShowTheirDialogAndLeaveNoMarkWhereTheWriteFailed) {
  const StampFailure& c = GetParam();
  MemoryDropRig d;
  if (c.error != 0) d.fs.fail(c.op, c.file, c.error, c.after, c.times);
  if (c.lock_held) d.fs.hold_lock(c.file);
  d.fs.read_only = c.read_only;
  for (int i = 0; i < c.dialogs; ++i) d.rig.keyboard.type("n\r");
  mark_drop_sent(d.rig.morb);
  EXPECT_EQ(d.rig.keyboard.left(), c.keys_left);
  EXPECT_EQ(d.rig.screen.row_text(12).substr(0, std::string(c.line).size()), c.line) << d.rig.screen.dump();
  EXPECT_NE(d.rig.screen.dump().find(c.said), std::string::npos) << d.rig.screen.dump();
  std::string stamped23 = kRecord23;
  stamped23.replace(34, 2, "07");
  EXPECT_EQ(d.fs.contents(d.probe_dir_path()),
            c.probe_dir_stamped ? kRecord22 + "\r\n" + stamped23 + "\r\n" : kProbeDir);
  if (c.drop_checked) {
    EXPECT_EQ(d.fs.contents(d.drop_path()), MemoryDropRig::drop_file());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Injected, StampFailures,
    ::testing::Values(
        // The first read of PROBE.DIR finds its record length; the second is the record.
        StampFailure{"ProbeDirReadIoError", "PROBE.DIR", FileOp::kRead, EIO, 1, -1, false, false, 1,
                     " File I/O err.     5  reading  DATA\\PROBE.DIR"},
        StampFailure{"ProbeDirHeldByAnotherProgram", "PROBE.DIR", FileOp::kLock, 0, 0, -1, true, false, 1,
                     " File I/O err.    11  reading  DATA\\PROBE.DIR"},
        StampFailure{"ProbeDirOnAFullDisk", "PROBE.DIR", FileOp::kWrite, ENOSPC, 0, -1, false, false, 1,
                     " File I/O err.    28  writing  DATA\\PROBE.DIR", false, false},
        // Both files are held before anything is written: a station that can not
        // be written stops at PROBE.DIR, and a drop that can not be read stamps neither.
        StampFailure{"ReadOnlyStation", "", FileOp::kOpen, 0, 0, -1, false, true, 1,
                     " File I/O err.    30  writing  DATA\\PROBE.DIR"},
        StampFailure{"DropReadIoError", "05990307.023", FileOp::kRead, EIO, 0, -1, false, false, 1,
                     " File I/O err.     5  reading  DATA\\05990307.023", false},
        StampFailure{"DropOnAFullDisk", "05990307.023", FileOp::kWrite, ENOSPC, 0, -1, false, false, 1,
                     " File I/O err.    28  writing  DATA\\05990307.023", true},
        // A mark half written would read as another mark: the first byte goes back.
        StampFailure{"DropMarkSecondByteFails", "05990307.023", FileOp::kWrite, EIO, 1, 1, false, false, 1,
                     " File I/O err.     5  writing  DATA\\05990307.023", true},
        // A drop file another program holds is said at once, with no dialog.
        StampFailure{"DropHeldByAnotherProgram", "05990307.023", FileOp::kLock, 0, 0, -1, true, false, 1,
                     "", false, true, " DATA\\05990307.023 is held by another program.  Nothing sent.", 1}),
    [](const auto& info) { return std::string(info.param.legend); });

// A PROBE.DIR or drop file the user may only read (mode 0444) opens for reading;
// holding it to stamp says EACCES (13), as the file's refusal, with the file's
// Linux path, and stamps neither file.
TEST(StampReadOnlyFile, SaysPermissionDeniedWithItsLinuxPath) {
  for (const std::string& file : {std::string("PROBE.DIR"), kDropName}) {
    SCOPED_TRACE(file);
    MemoryDropRig d;
    const std::string path = d.rig.dir.file("DATA/" + file);
    d.fs.put(path, d.fs.contents(path), 0444);
    d.rig.keyboard.type("n\r");
    mark_drop_sent(d.rig.morb);
    EXPECT_EQ(d.rig.keyboard.left(), 0u);
    EXPECT_EQ(d.rig.screen.row_text(12).substr(0, 36 + file.size()), " File I/O err.    13  writing  DATA\\" + file);
    EXPECT_EQ(d.rig.screen.row_text(14).substr(0, 13 + path.size()), " Linux path: " + path);
    EXPECT_EQ(d.fs.contents(d.probe_dir_path()), kProbeDir);
    EXPECT_EQ(d.fs.contents(d.drop_path()), MemoryDropRig::drop_file());
  }
}

// The same in a real directory, where it takes a user the file's mode holds
// back: as root, a child that has become nobody.
TEST(StampReadOnlyFile, RealReadOnlyProbeDirSaysPermissionDenied) {
  test::DropRig rig;
  rig.morb.report.values[kRequestedDropValue] = 23;
  rig.probe_dir(kProbeDir);
  rig.dir.write("DATA/" + kDropName, MemoryDropRig::drop_file());
  ASSERT_EQ(chmod(rig.dir.file("DATA/PROBE.DIR").c_str(), 0444), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(rig.dir.path().c_str(), kNobody, kNobody), 0);
    for (const char* f : {"DATA", "DATA/PROBE.DIR"})
      ASSERT_EQ(chown(rig.dir.file(f).c_str(), kNobody, kNobody), 0);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(10);
    rig.keyboard.type("n\r");
    mark_drop_sent(rig.morb);
    _exit(rig.screen.row_text(12).rfind(" File I/O err.    13  writing  DATA\\PROBE.DIR", 0) == 0 ? 0 : 1);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "10: could not become nobody; 1: another status on the screen";
  EXPECT_EQ(rig.probe_dir(), kProbeDir);
}

// A flush that fails is said, even though the bytes may already be on the disk.
TEST(StampFlush, FailedFlushOfEitherFileIsReported) {
  for (const char* file : {"PROBE.DIR", "05990307.023"}) {
    SCOPED_TRACE(file);
    MemoryDropRig d;
    d.fs.fail(FileOp::kSync, file, EIO);
    d.rig.keyboard.type("n\r");
    mark_drop_sent(d.rig.morb);
    EXPECT_EQ(d.rig.keyboard.left(), 0u);
    EXPECT_EQ(d.rig.screen.row_text(12).substr(0, 32), " File I/O err.     5  writing  D");
    EXPECT_NE(d.rig.screen.row_text(12).find(file), std::string::npos);
  }
}

// Reading the drop to send: a failure anywhere means no drop, after its dialog.
TEST(FindDropFailures, ReadErrorsLeaveNoDropFound) {
  struct Case {
    const char* file;
    int after;
    const char* line;
  } cases[] = {
      {"PROBE.DIR", 1, " File I/O err.     5  reading  DATA\\PROBE.DIR"},
      {"05990307.023", 0, " File I/O err.     5  reading  DATA\\05990307.023"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryDropRig d;
    d.fs.fail(FileOp::kRead, c.file, EIO, c.after);
    d.rig.keyboard.type("n\r");
    int16_t status = 0;
    status = value_of(find_drop(d.rig.morb));
    EXPECT_NE(status, 0);
    EXPECT_EQ(d.rig.morb.drop.found, 0);
    EXPECT_EQ(d.rig.keyboard.left(), 0u);
    EXPECT_EQ(d.rig.screen.row_text(12).substr(0, std::string(c.line).size()), c.line) << d.rig.screen.dump();
  }
}

// Short reads of both files still find the drop whole.
TEST(FindDropFailures, ShortReadsFindTheSameDrop) {
  MemoryDropRig d;
  d.fs.short_reads("PROBE.DIR", 7);
  d.fs.short_reads(kDropName, 5);
  int16_t status = 9;
  status = value_of(find_drop(d.rig.morb));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(d.rig.morb.drop.found, 1);
  EXPECT_EQ(d.rig.morb.drop.sample_count, 4150);
  ASSERT_EQ(d.rig.morb.drop.samples.size(), 150u);
  EXPECT_EQ(d.rig.morb.drop.samples[149], 1149);
}

// The text files read at start and for a report: a read error shows its dialog.
TEST(TextFileFailures, ReadErrorsShowTheirDialog) {
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {
      {"xbtmet.cfg", " File I/O err.     5  reading  xbtmet.cfg"},
      {"SDATA/TESAC.DAT", " File I/O err.     5  reading  SDATA\\TESAC.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MemoryFileSystem fs;
    Rig rig(fs);
    fs.put(rig.dir.file(c.file), "KKXX 07129 1234/ 325\r\n\r\n\r\n\r\n");
    fs.fail(FileOp::kRead, "", EIO);
    rig.keyboard.type("n\r");
    int16_t status = 0;
    if (std::string(c.file) == "xbtmet.cfg") status = value_of(read_xbtmet_config(rig.morb));
    else status = value_of(read_coded_message(rig.morb, "sdata\\tesac.dat"));
    EXPECT_NE(status, 0);
    EXPECT_EQ(rig.keyboard.left(), 0u);
    EXPECT_EQ(rig.screen.row_text(12).substr(0, std::string(c.line).size()), c.line);
  }
}

// A file system that hands over a few bytes at a time gives the same TESAC
// message, bufrs.cfg values and installation drive as one that gives it whole.
TEST(TextFileFailures, ShortReadsReadTheSame) {
  struct Outcome {
    std::string screen;
    int16_t status;
    ReportValues values;
    char drive;
  };
  auto run = [](bool short_reads) {
    MemoryFileSystem fs;
    Rig rig(fs);
    fs.put(rig.dir.file("SDATA/TESAC.DAT"), "KKXX 07129 1234/ 325   \r\n30 14515 88870\r\n20000 31500 KAOU\r\n\x1a");
    fs.put(rig.dir.file("bufrs.cfg"), bufrs_value(364, 23) + bufrs_value(-5, 0) + bufrs_text(11, "CALL"));
    fs.put(rig.dir.file("xbtmet.cfg"), "DATA\\\r\n\r\n\r\nNAME             1   2     3  4F\r\n");
    fs.put(rig.dir.file("install.cfg"), "d:\r\n");
    if (short_reads) fs.short_reads("", 1);
    rig.keyboard.type("\r");
    Outcome o{};
    o.status = value_of(read_coded_message(rig.morb, "sdata\\tesac.dat"));
    read_bufrs_config(rig.morb);
    read_xbtmet_config(rig.morb);
    o.screen = rig.screen.dump();
    o.values = rig.morb.report;
    o.drive = rig.morb.install_drive;
    return o;
  };
  const Outcome whole = run(false), bytewise = run(true);
  EXPECT_NE(whole.screen.find("30 14515 88870"), std::string::npos) << whole.screen;
  EXPECT_EQ(bytewise.screen, whole.screen);
  EXPECT_EQ(bytewise.status, whole.status);
  EXPECT_EQ(whole.values.requested_drop(), 23);
  EXPECT_EQ(bytewise.values.values, whole.values.values);
  EXPECT_EQ(bytewise.values.texts, whole.values.texts);
  EXPECT_EQ(whole.drive, 'D');
  EXPECT_EQ(bytewise.drive, 'D');
}

}  // namespace
}  // namespace morb::test
