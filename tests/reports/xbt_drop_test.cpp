#include "reports/xbt_drop.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "devices/file_lock.hpp"
#include "program/morb.hpp"
#include "reports/data_fixtures.hpp"
#include "reports/probe_dir.hpp"
#include "program/report_steps.hpp"

namespace morb {
namespace {

using test::drop_file_bytes;
using test::DropRig;
using test::probe_line;
using test::sample_record;

const std::string kRecord22 = probe_line(5, 22, 99, 3, 6, 1, 2, 100, " 10.000", "  20.000", 0);
const std::string kRecord23 = probe_line(5, 23, 99, 3, 7, 12, 34, 4150, "-12.508", " 145.250", 0, "PQR");

// PROBE.DIR with drops 22 and 23, and drop 23's file with the given record.
void station(DropRig& rig, const std::string& drop23_file) {
  rig.probe_dir(kRecord22 + "\r\n" + kRecord23 + "\r\n");
  rig.dir.write("DATA/05990307.023", drop23_file);
  rig.morb.report.values[kRequestedDropValue] = 23;
}

TEST(DropFileName, Fields) {
  struct Case {
    int16_t probe, year, month0, day, drop;
    const char* name;
  } cases[] = {
      {5, 99, 2, 7, 23, "05990307.023"},
      {12, 105, 11, 31, 999, "12051231.999"},
      {0, 100, 0, 1, 0, "00000101.000"},
  };
  for (const auto& c : cases) {
    test::Rig rig;
    DropInfo& d = rig.morb.drop;
    d.probe_code = c.probe;
    d.time.year = c.year;
    d.time.month = c.month0;
    d.time.day = c.day;
    d.drop_number = c.drop;
    EXPECT_EQ(drop_file_name(rig.morb.drop), c.name);
  }
}

TEST(FindDrop, ExtendedLayout) {
  DropRig rig;
  station(rig, drop_file_bytes(sample_record(5, 23, 4150, 150), true));
  int16_t status = 9;
  status = value_of(find_drop(rig.morb));
  ASSERT_EQ(status, 0);
  const DropInfo& d = rig.morb.drop;
  const auto& v = rig.morb.report.values;
  EXPECT_EQ(d.found, 1);
  EXPECT_EQ(d.drop_number, 23);
  EXPECT_EQ(d.sample_count, 4150);
  ASSERT_EQ(d.samples.size(), 150u);  // 4150 modulo 4000
  EXPECT_EQ(d.samples[149], 1149);
  EXPECT_EQ(d.time.year, 99);
  EXPECT_EQ(d.time.month, 2);
  EXPECT_EQ(d.time.day, 7);
  EXPECT_EQ(d.time.second, 0);
  EXPECT_EQ(d.time_seconds, 920810040);  // 1999-03-07 12:34:00 UTC
  EXPECT_EQ(d.instrument_time.year, 105);
  EXPECT_EQ(d.instrument_time.month, 11);
  EXPECT_EQ(d.instrument_time.second, 58);
  EXPECT_FLOAT_EQ(d.latitude, -12.5075f);  // the drop file's position
  EXPECT_EQ(v[kMessageTypeValue], kMessageTypeBathy);
  EXPECT_EQ(v[kPointCountValue], 3);
  EXPECT_EQ(v[90], 10);
  EXPECT_EQ(v[92], 4600);
  EXPECT_EQ(v[93], MISSING_INT);
  EXPECT_EQ(v[120], 2512);
  EXPECT_EQ(v[122], -123);
  EXPECT_EQ(v[kBottomDepthValue], 4321);
  EXPECT_EQ(v[kValue326], 20);
  EXPECT_EQ(v[kValue355], 15);
  const int32_t ext[] = {91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(v[size_t(kExtendedDropValues[i])], ext[i]) << i;
  EXPECT_EQ(rig.morb.report.texts[11].substr(0, 4), "XYZ ");
  EXPECT_EQ(rig.morb.report.texts[13].substr(0, 14), "TEXT THIRTEEN ");
  EXPECT_EQ(rig.morb.report.texts[1].substr(0, 9), "TEXT ONE ");
  // Version 412: the probe code is the instrument index; 5 with the new equation.
  EXPECT_EQ(v[kInstrumentValue], 5);
  EXPECT_EQ(v[kFallRateVariantValue], 2);
  EXPECT_EQ(v[kInstrumentCodeValue], 52);
  EXPECT_EQ(v[kMaxDepthValue], 760);
  EXPECT_NEAR(d.depth_reached, 415 * (6.691 - 0.00225 * 415), 0.01);
}

TEST(FindDrop, ShortLayoutDefaultsAndOldProbeCodes) {
  struct Case {
    int16_t version, probe;
    int16_t recorder_words;  // CFSYS words 2 and 3: bit 0 flag A, bit 1 flag B
    int32_t instrument, recorder;
  } cases[] = {
      {34, 12, 0, 2, 99},    // version 34 is 340: old codes; 12 is the Fast Deep
      {399, 9, 1, 11, 3},    // unlisted old code
      {400, 9, 2, 9, 5},     // current version: the code is the index
      {39, 7, 3, 4, 3},      // 390: old; flag A wins
      {99, 7, 0, 7, 99},     // 990: current
  };
  for (const auto& c : cases) {
    DropRig rig;
    DropRecord r = sample_record(c.probe, 23, 150, 150);
    r.format_version = c.version;
    station(rig, drop_file_bytes(r, false));
    rig.morb.system.word(2) = c.recorder_words & 1;
    rig.morb.system.word(3) = (c.recorder_words >> 1) & 1;
    rig.morb.report.set_text(11, "OLD");
    int16_t status = 9;
    status = value_of(find_drop(rig.morb));
    ASSERT_EQ(status, 0) << c.version;
    const auto& v = rig.morb.report.values;
    EXPECT_EQ(rig.morb.drop.samples.size(), 150u);
    EXPECT_EQ(rig.morb.drop.new_equation, 0);
    EXPECT_EQ(v[kInstrumentValue], c.instrument) << c.version;
    EXPECT_EQ(v[kRecorderValue], c.recorder) << c.version;
    EXPECT_EQ(v[kFallRateVariantValue], 1);
    for (int i : {9, 10, 11, 200, 225, 332, 338, 353}) EXPECT_EQ(v[size_t(i)], MISSING_INT) << i;
    EXPECT_EQ(v[358], 1);
    EXPECT_EQ(rig.morb.report.texts[11], std::string(64, ' '));
  }
}

// The drop file's own date and time is the report's: one that exists is taken as
// it stands; one that does not is refused with why, never carried into the next
// day or month.
TEST(FindDrop, DropDateMustExist) {
  struct Case {
    int16_t year, month, day, hour, minute;
    bool taken;
  } cases[] = {
      {99, 2, 28, 12, 34, true},   {0, 2, 29, 0, 0, true},      // 2000 is a leap year
      {24, 2, 29, 23, 59, true},   {99, 4, 30, 12, 34, true},   {99, 12, 31, 23, 59, true},
      {99, 1, 31, 12, 34, true},   {99, 2, 29, 12, 34, false},  // 1999 is not
      {23, 2, 29, 12, 34, false},  {99, 2, 30, 12, 34, false},  {99, 4, 31, 12, 34, false},
      {99, 13, 1, 12, 34, false},  {99, 0, 7, 12, 34, false},   {99, 3, 0, 12, 34, false},
      {99, 3, -1, 12, 34, false},  {99, 3, 7, 24, 0, false},    {99, 3, 7, 12, 60, false},
      {99, 3, 7, -1, 0, false},
  };
  for (const Case& c : cases) {
    DropRig rig;
    DropRecord r = sample_record(5, 23, 4150, 150);
    r.year = c.year;
    r.month = c.month;
    r.day = c.day;
    r.hour = c.hour;
    r.minute = c.minute;
    station(rig, drop_file_bytes(r, true));
    const std::string when = fmt::format("{}-{:02}-{:02} {:02}:{:02}", c.year < 80 ? 2000 + c.year : 1900 + c.year,
                                         c.month, c.day, c.hour, c.minute);
    const int16_t status = value_of(find_drop(rig.morb));
    const DropInfo& d = rig.morb.drop;
    if (c.taken) {
      ASSERT_EQ(status, 0) << when;
      EXPECT_EQ(d.time.month, c.month - 1) << when;
      EXPECT_EQ(d.time.day, c.day) << when;
      EXPECT_EQ(d.time.hour, c.hour) << when;
      EXPECT_EQ(d.time.minute, c.minute) << when;
    } else {
      EXPECT_EQ(status, -1) << when;
      EXPECT_EQ(d.found, 0) << when;
      EXPECT_EQ(d.drop_number, 0) << when;
      EXPECT_NE(rig.screen.dump().find(" Drop  23 is dated " + when + ": no such date or time"), std::string::npos)
          << when << "\n"
          << rig.screen.dump();
    }
  }
}

TEST(FindDrop, HeaderConversions) {
  struct Case {
    int16_t bottom, v326, v355;
    int32_t e325, e326, e355;
  } cases[] = {
      {9999, 999, -51, MISSING_INT, MISSING_INT, MISSING_INT},
      {9998, -1, 501, 9998, MISSING_INT, MISSING_INT},
      {0, 0, -50, 0, 0, -50},
      {-5, 998, 500, -5, 998, 500},
  };
  for (const auto& c : cases) {
    DropRig rig;
    DropRecord r = sample_record(5, 23, 4150, 150);
    r.bottom_depth = c.bottom;
    r.value_326 = c.v326;
    r.value_355 = c.v355;
    station(rig, drop_file_bytes(r, true));
    int16_t status = 9;
    status = value_of(find_drop(rig.morb));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rig.morb.report.values[kBottomDepthValue], c.e325) << c.bottom;
    EXPECT_EQ(rig.morb.report.values[kValue326], c.e326) << c.v326;
    EXPECT_EQ(rig.morb.report.values[kValue355], c.e355) << c.v355;
  }
}

TEST(FindDrop, FailuresGiveMinusOne) {
  struct Case {
    const char* legend;
    int32_t requested;
    std::string drop_file;  // "" = no drop file
    const char* dialog;     // text on row 12, "" = no dialog
  } cases[] = {
      {"no such drop", 24, drop_file_bytes(sample_record(5, 23, 4150, 150), true), ""},
      {"drop file missing", 23, "", "   -1  opening  DATA\\05990307.023"},
      {"drop file without its K", 23, "J" + drop_file_bytes(sample_record(5, 23, 4150, 150), true).substr(1),
       "reading  DATA\\05990307.023"},
      {"drop file too short for either layout", 23,
       test::as_string(sequential_file({std::vector<uint8_t>(100, 1)})), "reading  DATA\\05990307.023"},
      {"more than 29 points", 23,
       [] {
         DropRecord r = sample_record(5, 23, 4150, 150);
         r.point_count = 30;
         return drop_file_bytes(r, true);
       }(),
       "reading  DATA\\05990307.023"},
  };
  for (const auto& c : cases) {
    DropRig rig;
    station(rig, c.drop_file);
    if (c.drop_file.empty()) std::filesystem::remove(rig.dir.file("DATA/05990307.023"));
    rig.morb.report.values[kRequestedDropValue] = c.requested;
    rig.keyboard.type("N\r");
    int16_t status = 0;
    status = value_of(find_drop(rig.morb));
    EXPECT_EQ(status, -1) << c.legend;
    EXPECT_EQ(rig.morb.drop.found, 0) << c.legend;
    EXPECT_EQ(rig.morb.drop.drop_number, 0) << c.legend;
    EXPECT_EQ(rig.morb.drop.probe_code, 0) << c.legend;
    if (*c.dialog) {
      EXPECT_NE(rig.screen.row_text(12).find(c.dialog), std::string::npos) << c.legend << ": "
                                                                            << rig.screen.row_text(12);
    } else {
      EXPECT_EQ(rig.keyboard.left(), 2u) << c.legend;
    }
  }
}

TEST(FindDrop, MissingProbeDir) {
  {
    DropRig rig;
    rig.keyboard.type("N\r");
    int16_t status = 0;
    status = value_of(find_drop(rig.morb));
    EXPECT_EQ(status, -1);
    EXPECT_NE(rig.screen.row_text(12).find("   -1  opening  DATA\\PROBE.DIR"), std::string::npos);
  }
  {
    // On a diskette drive the operator is asked to try again.
    DropRig rig;
    rig.morb.xbtmet.data_dir = "A:\\";
    rig.keyboard.type("N\r");
    int16_t status = 0;
    status = value_of(find_drop(rig.morb));
    EXPECT_EQ(status, -1);
    EXPECT_EQ(rig.keyboard.left(), 0u);
  }
}

// The stamp changes the sent mark and nothing else: the file equals one
// written afresh in the extended layout with the new mark.
TEST(MarkDropSent, StampsProbeDirAndDropFile) {
  struct Case {
    int16_t state;
    int16_t code;
    const char* stamped;
  } cases[] = {{1, 7, "07"}, {-1, 7, "07"}, {-3, 7, "67"}, {0, 0, "00"}};
  for (const auto& c : cases) {
    DropRig rig;
    DropRecord r = sample_record(5, 23, 4150, 150);
    station(rig, drop_file_bytes(r, true));
    rig.morb.system.word(23) = c.code;
    rig.morb.goes.transmitter_state = c.state;
    int16_t status = 0;
    status = value_of(find_drop(rig.morb));
    ASSERT_EQ(status, 0);
    mark_drop_sent(rig.morb);
    std::string expected23 = kRecord23;
    expected23.replace(34, 2, c.stamped);
    EXPECT_EQ(rig.probe_dir(), kRecord22 + "\r\n" + expected23 + "\r\n") << c.state;
    r.sent_mark = int16_t(std::stoi(c.stamped));
    EXPECT_EQ(rig.dir.read("DATA/05990307.023"), drop_file_bytes(r, true)) << c.state;
    EXPECT_EQ(rig.keyboard.left(), 0u);
  }
}

TEST(MarkDropSent, KeepsBytesBeyondTheLayout) {
  DropRig rig;
  DropRecord r = sample_record(5, 23, 4150, 150);
  std::vector<uint8_t> record = encode_drop_record(r, true);
  record.insert(record.end(), {1, 2, 3});  // a longer record than this program knows
  station(rig, test::as_string(sequential_file({record})));
  rig.morb.system.word(23) = 9;
  mark_drop_sent(rig.morb);
  record[kDropSentMarkOffset] = 9;
  EXPECT_EQ(rig.dir.read("DATA/05990307.023"), test::as_string(sequential_file({record})));
}

TEST(MarkDropSent, NothingWhenUpdatedOrNotFound) {
  DropRig rig;
  const std::string file = drop_file_bytes(sample_record(5, 23, 4150, 150), true);
  station(rig, file);
  rig.morb.system.word(23) = 7;
  rig.morb.drop.updated = 1;
  mark_drop_sent(rig.morb);
  rig.morb.drop.updated = 0;
  rig.morb.report.values[kRequestedDropValue] = 30;  // not in PROBE.DIR
  mark_drop_sent(rig.morb);
  EXPECT_EQ(rig.probe_dir(), kRecord22 + "\r\n" + kRecord23 + "\r\n");
  EXPECT_EQ(rig.dir.read("DATA/05990307.023"), file);
}

TEST(MarkDropSent, MissingDropFileIsReported) {
  DropRig rig;
  station(rig, "");
  std::filesystem::remove(rig.dir.file("DATA/05990307.023"));
  rig.morb.system.word(23) = 7;
  rig.keyboard.type("N\r");  // the opening error dialog
  mark_drop_sent(rig.morb);
  int row = 0, col = 0;
  rig.screen.where(row, col);
  EXPECT_EQ(rig.screen.row_text(row).substr(0, 19), " Drop  23 not found");
  EXPECT_EQ(rig.probe_dir(), kRecord22 + "\r\n" + kRecord23 + "\r\n");  // both marks or neither
}

// Another program holding either file: the run says which file is held, and
// neither mark is written.
TEST(MarkDropSent, FileHeldByAnotherProgramStampsNeither) {
  for (const char* held : {"DATA/05990307.023", "DATA/PROBE.DIR"}) {
    DropRig rig;
    const std::string file = drop_file_bytes(sample_record(5, 23, 4150, 150), true);
    station(rig, file);
    rig.morb.system.word(23) = 7;
    int other = open(rig.dir.file(held).c_str(), O_RDONLY);
    struct flock fl{};
    fl.l_type = F_RDLCK;  // another program is reading it
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(other, F_OFD_SETLK, &fl), 0);
    rig.keyboard.type(" ");
    const int64_t before = rig.clock.monotonic_ms();
    mark_drop_sent(rig.morb);
    close(other);
    EXPECT_GE(rig.clock.monotonic_ms() - before, kLockWaitMs) << held;
    std::string dos = held;
    dos.replace(dos.find('/'), 1, "\\");
    EXPECT_NE(rig.screen.dump().find(" " + dos + " is held by another program.  Nothing sent."), std::string::npos)
        << rig.screen.dump();
    EXPECT_EQ(rig.dir.read("DATA/05990307.023"), file) << held;
    EXPECT_EQ(rig.probe_dir(), kRecord22 + "\r\n" + kRecord23 + "\r\n") << held;
    EXPECT_EQ(rig.keyboard.left(), 0u);
  }
}

// A drop file of the earlier acquisition programs is stamped in its own layout,
// so the next run asks before sending it again.
TEST(MarkDropSent, ShortLayoutFileIsStampedInItsLayout) {
  for (int16_t samples : {int16_t(150), int16_t(4150)}) {
    DropRig rig;
    DropRecord r = sample_record(5, 23, samples, samples);
    station(rig, drop_file_bytes(r, false));
    rig.morb.system.word(23) = 7;
    mark_drop_sent(rig.morb);
    r.sent_mark = 7;
    EXPECT_EQ(rig.dir.read("DATA/05990307.023"), drop_file_bytes(r, false)) << samples;
    int16_t status = 9;
    status = value_of(find_drop(rig.morb));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rig.morb.drop.sent_mark, 7) << samples;
    EXPECT_EQ(rig.keyboard.left(), 0u);
  }
}

// A short file of 4000 samples or more is read in its own layout: the samples
// are all there and no instrument data is taken from them.
TEST(FindDrop, ShortLayoutWithManySamples) {
  DropRig rig;
  station(rig, drop_file_bytes(sample_record(5, 23, 4150, 4150), false));
  int16_t status = 9;
  status = value_of(find_drop(rig.morb));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(rig.morb.drop.samples.size(), 4150u);
  EXPECT_EQ(rig.morb.drop.new_equation, 0);
  EXPECT_EQ(rig.morb.report.values[9], MISSING_INT);  // no wind from the samples' bytes
}

// A drop stamped in PROBE.DIR but not in its file (an earlier run that could not
// stamp the file) is still asked about.
TEST(FindDrop, SentMarkOfTheDirectoryCounts) {
  DropRig rig;
  rig.probe_dir(kRecord22 + "\r\n" + probe_line(5, 23, 99, 3, 7, 12, 34, 4150, "-12.508", " 145.250", 7, "PQR") +
                "\r\n");
  rig.dir.write("DATA/05990307.023", drop_file_bytes(sample_record(5, 23, 4150, 150), true));
  rig.morb.report.values[kRequestedDropValue] = 23;
  int16_t status = 9;
  status = value_of(find_drop(rig.morb));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(rig.morb.drop.sent_mark, 7);
}

}  // namespace
}  // namespace morb
