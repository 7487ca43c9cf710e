#include "console/file_access.hpp"

#include <gtest/gtest.h>

#include "devices/exit_status.hpp"

#include "devices/program_exit.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

// A row of the screen as row_text gives it.
std::string pad(std::string text) {
  text.resize(ScreenBuffer::kCols, ' ');
  return text;
}

using test::Rig;

Settings with_drive_c(const std::string& dir) {
  Settings s;
  s.drives['C'] = dir;
  return s;
}

struct NameCase {
  std::string data_dir;
  std::string ascii_dir;
  char install;
  int16_t kind;
  std::string name;
};

class KindNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(KindNames, BuiltAfterTheDirectory) {
  Rig rig;
  rig.morb.xbtmet.data_dir = GetParam().data_dir;
  rig.morb.xbtmet.ascii_dir = GetParam().ascii_dir;
  rig.morb.install_drive = GetParam().install;
  rig.morb.goes.transmitter_state = -1;
  std::string name;
  FileChannel f;
  const OpenedFile opened = open_file(rig.morb.files, GetParam().kind, name, 99, "OLD", false, f);
  EXPECT_EQ(name, GetParam().name);
  EXPECT_EQ(opened.status, -1);  // none of them exists
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindNames,
    ::testing::Values(NameCase{"C:\\DATA\\", "", 'C', 3, "C:\\DATA\\MET.DAT"},
                      NameCase{"C:\\DATA", "", 'C', 3, "C:\\DATAMET.DAT"},
                      NameCase{"C:\\DATA\\", "", 'C', 1, "C:\\DATA\\PROBE.DIR"},
                      NameCase{"D:\\OBS\\", "", 'C', 4, "D:\\OBS\\TESAC.DAT"},
                      NameCase{"", "", 'c', 5, "C:\\ASCII.MOR"},
                      NameCase{"", "E:\\ASC\\", 'c', 5, "E:\\ASC\\ASCII.MOR"}));

TEST(OpenFile, DropFileNameAfterTheDataDirectory) {
  Rig rig;
  rig.morb.xbtmet.data_dir = "C:\\XBT\\";
  rig.morb.drop.probe_code = 5;
  rig.morb.drop.time.year = 99;   // years since 1900
  rig.morb.drop.time.month = 2;   // March (months from 0)
  rig.morb.drop.time.day = 7;
  rig.morb.drop.drop_number = 23;
  std::string name;
  FileChannel f;
  EXPECT_FALSE(open_file(rig.morb.files, file_kind::kDropFile, name, 0, "OLD", false, f).open);
  EXPECT_EQ(name, "C:\\XBT\\05990307.023");
}

TEST(OpenFile, AsciiKindNeedsNoTransmitter) {
  Rig rig;
  rig.morb.goes.transmitter_state = 1;
  std::string name = "unchanged";
  FileChannel f;
  const OpenedFile opened = open_file(rig.morb.files, file_kind::kAsciiMor, name, 42, "UNKNOWN", true, f);
  EXPECT_FALSE(opened.open);
  EXPECT_EQ(opened.status, 42);
  EXPECT_EQ(name, "unchanged");
}

TEST(OpenFile, DriveLettersAndAnyCase) {
  Rig probe;
  Rig rig(with_drive_c(probe.dir.path()));
  probe.dir.write("data/met.dat", "line one\r\nline two\n\x1a" "junk after ctrl-z");
  rig.morb.xbtmet.data_dir = "C:\\DATA\\";
  std::string name;
  FileChannel f;
  ASSERT_TRUE(open_file(rig.morb.files, file_kind::kMetDat, name, 0, "OLD", true, f).open);
  EXPECT_EQ(f.path(), probe.dir.path() + "/data/met.dat");
  f.rewind();
  std::string line;
  EXPECT_EQ(f.read_line(line), 0);
  EXPECT_EQ(line, "line one");
  EXPECT_EQ(f.read_line(line), 0);
  EXPECT_EQ(line, "line two");
  EXPECT_EQ(f.read_line(line), kEndOfFile);
}

TEST(OpenFile, MissingOldFileShowsTheErrorDialog) {
  Rig rig;
  rig.morb.console.colours = {7, 1, 4};
  rig.keyboard.type("n\r");
  std::string name = "C:\\NONE.DAT";
  rig.morb.settings.drives['C'] = rig.dir.path();
  DosPaths paths(rig.dir.path(), rig.morb.settings.drives);
  rig.platform.paths = paths;
  FileChannel f;
  const OpenedFile opened = open_file(rig.morb.files, file_kind::kText, name, 0, "OLD", true, f);
  EXPECT_FALSE(opened.open);
  EXPECT_EQ(opened.status, -1);
  EXPECT_EQ(rig.screen.row_text(10).substr(0, 68),
            "WARNING!            WARNING!            WARNING!            WARNING!");
  EXPECT_EQ(rig.screen.attr_at(20, 61), make_attr(4, 7));
  EXPECT_EQ(rig.screen.row_text(12).substr(0, 45), " File I/O err.    -1  opening  C:\\NONE.DAT   ");
  EXPECT_NE(rig.screen.row_text(13).find("Do you want to abort program(Y/N)>N"), std::string::npos);
  // Where the file was looked for, below the question.
  EXPECT_EQ(rig.screen.row_text(14), pad(" Linux path: " + rig.dir.file("NONE.DAT")));
  EXPECT_EQ(rig.speaker.tones, 2);
}

// The Linux path of a DOS name in the error dialog, on the row below the
// question: the station's file as it is spelt there, a name that takes two
// rows, a name no drive maps, and a path too long for a row (kept for after
// the screen, no row taken).
TEST(ErrorDialog, GivesTheLinuxPathBelowTheQuestionOrAfterTheScreen) {
  struct Case {
    const char* legend;
    std::string dos_name;
    int question_row;
    std::string path_line;
    std::string after_screen;
  };
  Rig rig;
  rig.dir.write("DATA/Probe.Dir", "");
  const std::string far_dir = rig.dir.file(std::string(70, 'E'));
  rig.morb.settings.drives['E'] = far_dir;
  DosPaths paths(rig.dir.path(), rig.morb.settings.drives);
  rig.platform.paths = paths;
  const std::string padded_name = "DATA\\PROBE.DIR" + std::string(45, ' ');
  const Case cases[] = {
      {"case as on the disk", "DATA\\PROBE.DIR", 13, " Linux path: " + rig.dir.file("DATA/Probe.Dir"), ""},
      {"a name padded to two rows", padded_name, 14, " Linux path: " + rig.dir.file("DATA/Probe.Dir"), ""},
      {"a drive no one maps", "Q:\\DATA\\MET.DAT", 13, " Linux path: none (drive Q: is not in morb.toml's [drives])",
       ""},
      {"too long for the row", "E:\\MET.DAT", 13, "", "morb: E:\\MET.DAT is " + far_dir + "/MET.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    rig.morb.console.after_screen.clear();
    rig.keyboard.type("n\r");
    EXPECT_TRUE(check_write(rig.morb.files, c.dos_name, EACCES));
    EXPECT_EQ(rig.keyboard.left(), 0u);
    const std::string error_line = " File I/O err.    13  writing  " + c.dos_name;
    EXPECT_EQ((rig.screen.row_text(12) + rig.screen.row_text(13)).substr(0, error_line.size()), error_line);
    EXPECT_EQ(rig.screen.row_text(c.question_row).substr(0, 35), "Do you want to abort program(Y/N)>N");
    EXPECT_EQ(rig.screen.row_text(c.question_row + 1), pad(c.path_line));
    EXPECT_EQ(rig.morb.console.after_screen,
              c.after_screen.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.after_screen});
  }
}

TEST(OpenFile, DisketteFailureAsksToRetry) {
  Rig rig;
  rig.keyboard.type("y\rn\r");
  std::string name = "A:\\PROBE.DIR";
  FileChannel f;
  EXPECT_FALSE(open_file(rig.morb.files, file_kind::kText, name, 0, "OLD", true, f).open);
  EXPECT_EQ(rig.keyboard.left(), 0u);
  EXPECT_NE(rig.screen.dump().find("Diskette unformatted, write protected or not locked in drive.  Try again(Y/N)>"),
            std::string::npos);
  EXPECT_EQ(rig.speaker.tones, 0);  // no error dialog for a diskette
}

TEST(OpenFile, SilentModeSaysNothing) {
  Rig rig;
  std::string name = "CFGOES.CFG";
  FileChannel f;
  const OpenedFile opened = open_file(rig.morb.files, file_kind::kBinary, name, 0, "OLD", false, f);
  EXPECT_FALSE(opened.open);
  EXPECT_EQ(opened.status, -1);
  EXPECT_EQ(rig.screen.dump(), std::string(25, '\n'));
}

TEST(CheckDialogs, ZeroStatusShowsNothing) {
  Rig rig;
  EXPECT_FALSE(check_write(rig.morb.files, "X", 0));
  EXPECT_EQ(rig.screen.dump(), std::string(25, '\n'));
}

TEST(CheckDialogs, NoReturnsTrueYesEndsAfterWritingCfsys) {
  Rig rig;
  rig.keyboard.type("n\r");
  EXPECT_TRUE(check_read(rig.morb.files, "MET.DAT", 5));
  EXPECT_NE(rig.screen.row_text(12).find("reading  MET.DAT"), std::string::npos);

  rig.morb.system.set_report_mode(true);
  rig.morb.system.word(1) = 0x1234;
  rig.keyboard.type("y\r");
  try {
    check_read(rig.morb.files, "MET.DAT", 5);
    FAIL() << "the operator's yes did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, exit_status::kStationError);
  }
  const std::string cfsys = rig.dir.read("CFSYS.CFG");
  ASSERT_EQ(cfsys.size(), 72u);
  EXPECT_EQ(cfsys[22], 0);  // report_mode cleared
  EXPECT_EQ(uint8_t(cfsys[2]), 0x34);
  EXPECT_NE(rig.screen.dump().find("Stop - Program terminated."), std::string::npos);
}

}  // namespace
}  // namespace morb
