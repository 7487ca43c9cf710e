#include "reports/probe_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "devices/file_lock.hpp"
#include "program/morb.hpp"
#include "reports/data_fixtures.hpp"

namespace morb {
namespace {

using test::DropRig;
using test::probe_line;

TEST(ProbeDirRecord, Columns) {
  //               1 2  3  4  5  6  7  8   9      10     11 12
  std::string line = std::string("050230503122315") + "1500" + "-12.508" + " 145.250" + " 7" + "ABC";
  ProbeDirRecord r;
  ASSERT_EQ(parse_probe_dir_record(line, r), 0);
  EXPECT_EQ(r.probe_code, 5);
  EXPECT_EQ(r.drop_number, 23);
  EXPECT_EQ(r.year, 5);
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.day, 12);
  EXPECT_EQ(r.hour, 23);
  EXPECT_EQ(r.minute, 15);
  EXPECT_EQ(r.sample_count, 1500);
  EXPECT_FLOAT_EQ(r.latitude, -12.508f);
  EXPECT_FLOAT_EQ(r.longitude, 145.25f);
  EXPECT_EQ(r.sent_mark, 7);
  EXPECT_EQ(r.text, "ABC");
  std::string out;
  ASSERT_EQ(format_probe_dir_record(r, out), 0);
  EXPECT_EQ(out, "0502305031223151500-12.508 145.25007ABC" + std::string(11, ' '));
}

TEST(ProbeDirRecord, FieldsThatAreNotNumbersOrDoNotFit) {
  std::string good = probe_line(5, 23, 99, 3, 7, 12, 34, 150, "-12.508", "145.250", 0);
  ProbeDirRecord r;
  for (size_t col : {0u, 3u, 6u, 16u, 21u, 30u, 35u}) {
    std::string bad = good;
    bad[col] = 'x';
    EXPECT_EQ(parse_probe_dir_record(bad, r), kBadField) << col;
  }
  ASSERT_EQ(parse_probe_dir_record(good, r), 0);
  EXPECT_EQ(parse_probe_dir_record("0502399", r), 0);  // short: the rest reads as blanks
  EXPECT_EQ(r.month, 0);
  std::string text = "unchanged";
  for (auto change : {+[](ProbeDirRecord& x) { x.sent_mark = 100; }, +[](ProbeDirRecord& x) { x.sent_mark = -1; },
                      +[](ProbeDirRecord& x) { x.year = 105; }, +[](ProbeDirRecord& x) { x.latitude = 1000.0f; },
                      +[](ProbeDirRecord& x) { x.sample_count = 10000; }}) {
    ProbeDirRecord y = r;
    change(y);
    EXPECT_EQ(format_probe_dir_record(y, text), kFieldDoesNotFit);
    EXPECT_EQ(text, "unchanged");
  }
}

TEST(ProbeDirForm, FoundFromTheFile) {
  const std::string rec = probe_line(5, 23, 99, 3, 7, 12, 34, 150, "-12.508", "145.250", 0);
  struct Case {
    const char* legend;
    std::string head;
    size_t length, line_end;
  } cases[] = {
      {"no line ends", rec + rec, 50, 0},
      {"LF after each record", rec + "\n" + rec + "\n", 51, 1},
      {"CR LF after each record", rec + "\r\n" + rec, 52, 2},
      {"CR LF inside the 50 characters", rec.substr(0, 48) + "\r\n" + rec, 50, 2},
      {"empty file", "", 50, 0},
      {"line end before the data columns end", rec.substr(0, 20) + "\n", 50, 0},
  };
  for (const auto& c : cases) {
    ProbeDirForm f = probe_dir_form(c.head);
    EXPECT_EQ(f.record_length, c.length) << c.legend;
    EXPECT_EQ(f.line_end, c.line_end) << c.legend;
  }
}

// Reads records 1.. of a PROBE.DIR with the given record separator, stamps
// record 2 and checks the file keeps its form.
TEST(ProbeDir, ReadAndRewriteInEachForm) {
  for (std::string eol : {"", "\n", "\r\n"}) {
    DropRig rig;
    const std::string r1 = probe_line(5, 22, 99, 3, 7, 12, 34, 150, " 12.508", "-145.250", 0);
    const std::string r2 = probe_line(6, 23, 5, 12, 31, 23, 59, 4150, "-12.508", "  5.000", 0, "Q  ");
    rig.probe_dir(r1 + eol + r2 + eol);
    ProbeDirFile f;
    int16_t status = 9;
    ASSERT_TRUE(ok(open_probe_dir(rig.morb.files, f, true)));
    EXPECT_EQ(f.form.line_end, eol.size());
    status = value_of(read_probe_dir_record(rig.morb.files, f, 2, rig.morb.drop, rig.morb.report));
    ASSERT_EQ(status, 0);
    const DropInfo& d = rig.morb.drop;
    EXPECT_EQ(d.probe_code, 6);
    EXPECT_EQ(d.drop_number, 23);
    EXPECT_EQ(d.time.year, 105);  // year 05
    EXPECT_EQ(d.time.month, 11);  // December, 0-based
    EXPECT_EQ(d.sample_count, 4150);
    EXPECT_FLOAT_EQ(d.latitude, -12.508f);
    EXPECT_FLOAT_EQ(d.longitude, 5.0f);
    EXPECT_EQ(rig.morb.report.texts[11], "Q" + std::string(63, ' '));
    status = value_of(read_probe_dir_record(rig.morb.files, f, 3, rig.morb.drop, rig.morb.report));
    EXPECT_EQ(status, kEndOfFile);

    rig.morb.drop.sent_mark = 42;
    status = value_of(read_probe_dir_record(rig.morb.files, f, 2, rig.morb.drop, rig.morb.report));
    rig.morb.drop.sent_mark = 42;
    status = value_of(write_probe_dir_record(rig.morb.files, f, 2, rig.morb.drop, rig.morb.report));
    EXPECT_EQ(status, 0);
    f.channel.close();
    std::string expected2 = r2;
    expected2.replace(34, 2, "42");
    EXPECT_EQ(rig.probe_dir(), r1 + eol + expected2 + eol) << "line end size " << eol.size();
  }
}

TEST(ProbeDir, LastRecordWithoutLineEndAndTornRecord) {
  DropRig rig;
  const std::string r1 = probe_line(5, 22, 99, 3, 7, 12, 34, 150, " 12.508", "-145.250", 0);
  rig.probe_dir(r1 + "\r\n" + r1 + "ab" + r1.substr(0, 39));
  ProbeDirFile f;
  int16_t status = 0;
  ASSERT_TRUE(ok(open_probe_dir(rig.morb.files, f, true)));
  status = value_of(read_probe_dir_record(rig.morb.files, f, 1, rig.morb.drop, rig.morb.report));
  EXPECT_EQ(status, 0);
  // Record 2 lacks its line end where the form puts it: a read error.
  rig.keyboard.type("N\r");
  status = value_of(read_probe_dir_record(rig.morb.files, f, 2, rig.morb.drop, rig.morb.report));
  EXPECT_EQ(status, kBadField);
  EXPECT_NE(rig.screen.row_text(12).find("reading  DATA\\PROBE.DIR"), std::string::npos);
  status = value_of(read_probe_dir_record(rig.morb.files, f, 3, rig.morb.drop, rig.morb.report));  // 39 characters: whole, without line end
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.morb.drop.drop_number, 22);
}

TEST(ProbeDir, PartialLastRecordIsTheEndOfTheFile) {
  DropRig rig;
  const std::string r1 = probe_line(5, 22, 99, 3, 7, 12, 34, 150, " 12.508", "-145.250", 0);
  rig.probe_dir(r1 + r1.substr(0, 20));  // another program is appending
  ProbeDirFile f;
  int16_t status = 0;
  ASSERT_TRUE(ok(open_probe_dir(rig.morb.files, f, true)));
  status = value_of(read_probe_dir_record(rig.morb.files, f, 2, rig.morb.drop, rig.morb.report));
  EXPECT_EQ(status, kEndOfFile);
  EXPECT_EQ(rig.screen.row_text(12), std::string(80, ' '));  // quietly
}

TEST(ProbeDir, ValueThatDoesNotFitIsNotWritten) {
  DropRig rig;
  const std::string r1 = probe_line(5, 22, 99, 3, 7, 12, 34, 150, " 12.508", "-145.250", 0);
  rig.probe_dir(r1);
  ProbeDirFile f;
  int16_t status = 0;
  ASSERT_TRUE(ok(open_probe_dir(rig.morb.files, f, true)));
  status = value_of(read_probe_dir_record(rig.morb.files, f, 1, rig.morb.drop, rig.morb.report));
  rig.morb.drop.sent_mark = 130;
  rig.keyboard.type("N\r");
  status = value_of(write_probe_dir_record(rig.morb.files, f, 1, rig.morb.drop, rig.morb.report));
  EXPECT_EQ(status, kFieldDoesNotFit);
  EXPECT_NE(rig.screen.row_text(12).find("writing  DATA\\PROBE.DIR"), std::string::npos);
  f.channel.close();
  EXPECT_EQ(rig.probe_dir(), r1);
}

TEST(ProbeDir, RewriteKeepsColumnsBeyondTheFields) {
  DropRig rig;
  std::string r1 = probe_line(5, 22, 99, 3, 7, 12, 34, 150, " 12.508", "-145.250", 0);
  r1.replace(39, 11, "kept as is!");
  rig.probe_dir(r1);
  ProbeDirFile f;
  int16_t status = 0;
  ASSERT_TRUE(ok(open_probe_dir(rig.morb.files, f, true)));
  status = value_of(read_probe_dir_record(rig.morb.files, f, 1, rig.morb.drop, rig.morb.report));
  rig.morb.drop.sent_mark = 5;
  status = value_of(write_probe_dir_record(rig.morb.files, f, 1, rig.morb.drop, rig.morb.report));
  EXPECT_EQ(status, 0);
  f.channel.close();
  r1.replace(34, 2, "05");
  EXPECT_EQ(rig.probe_dir(), r1);
}

TEST(ProbeDir, RecordLockedByAnotherProgramTimesOutInVirtualTime) {
  DropRig rig;
  const std::string r1 = probe_line(5, 22, 99, 3, 7, 12, 34, 150, " 12.508", "-145.250", 0);
  rig.probe_dir(r1);
  int other = open(rig.dir.file("DATA/PROBE.DIR").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &fl), 0);
  ProbeDirFile f;
  int16_t status = 0;
  ASSERT_TRUE(ok(open_probe_dir(rig.morb.files, f, true)));
  rig.keyboard.type("N\r");
  const int64_t before = rig.clock.monotonic_ms();
  status = value_of(read_probe_dir_record(rig.morb.files, f, 1, rig.morb.drop, rig.morb.report));
  EXPECT_EQ(status, EAGAIN);
  EXPECT_GE(rig.clock.monotonic_ms() - before, kLockWaitMs);
  // Released: the record reads.
  fl.l_type = F_UNLCK;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &fl), 0);
  status = value_of(read_probe_dir_record(rig.morb.files, f, 1, rig.morb.drop, rig.morb.report));
  EXPECT_EQ(status, 0);
  close(other);
}

}  // namespace
}  // namespace morb
