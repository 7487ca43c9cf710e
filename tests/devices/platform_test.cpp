// The Linux side of the PC services: settings, paths, clocks, printer, shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "devices/atomic_file.hpp"
#include "devices/dos_paths.hpp"
#include "devices/printer.hpp"
#include "devices/settings.hpp"
#include "devices/shell.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

using test::TempDir;

TEST(Settings, FullFileIsRead) {
  TempDir d;
  d.write("morb.toml", R"([ports]
"0x3F8" = "/dev/ttyUSB0"
"0x308" = "/dev/ttyS7"

[drives]
c = "/srv/ship"

[printer]
queue = "deck"

[clock]
mode = "virtual"

[shell]
path = "/bin/bash"

[banner]
organisation = "Ocean Service"
country = "Nowhere"

[synergetics]
access_word = "SECRET"
)");
  std::string error;
  auto s = load_settings(d.file("morb.toml"), error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->ports.size(), 2u);
  EXPECT_EQ(s->ports.at(0x3F8), "/dev/ttyUSB0");
  EXPECT_EQ(s->ports.at(0x308), "/dev/ttyS7");
  EXPECT_EQ(s->drives.at('C'), "/srv/ship");
  EXPECT_EQ(s->printer.kind, PrinterSettings::Kind::Queue);
  EXPECT_EQ(s->printer.target, "deck");
  EXPECT_EQ(s->clock_mode, Settings::ClockMode::Virtual);
  EXPECT_EQ(s->shell, "/bin/bash");
  EXPECT_EQ(s->organisation, "Ocean Service");
  EXPECT_EQ(s->access_word, "SECRET");
}

TEST(Settings, DefaultsWithoutAFile) {
  Settings s;
  EXPECT_EQ(s.ports.at(0x3F8), "/dev/ttyS0");
  EXPECT_EQ(s.ports.at(0x2F8), "/dev/ttyS1");
  EXPECT_EQ(s.access_word, "KLOV*");
  EXPECT_EQ(s.clock_mode, Settings::ClockMode::System);
  EXPECT_EQ(s.gps.kind, GpsSourceSettings::Kind::Port);
  EXPECT_EQ(s.gps.host, "localhost");
  EXPECT_EQ(s.gps.port, "2947");
  EXPECT_EQ(s.gps.earliest_utc_s, std::nullopt);  // the build's date
}

TEST(Settings, GpsdSourceAndAKeptClock) {
  TempDir d;
  d.write("morb.toml", "[clock]\nmode = \"external\"\n[gps]\nsource = \"gpsd\"\nhost = \"bridge\"\nport = 3000\n"
                       "earliest_date = 2018-01-01\n");
  std::string error;
  auto s = load_settings(d.file("morb.toml"), error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->clock_mode, Settings::ClockMode::External);
  EXPECT_EQ(s->gps.kind, GpsSourceSettings::Kind::Gpsd);
  EXPECT_EQ(s->gps.host, "bridge");
  EXPECT_EQ(s->gps.port, "3000");
  EXPECT_EQ(s->gps.earliest_utc_s, 1514764800);
}

// A settings file refused with an error that begins with the file's path and
// the rest of error.
struct RefusedSettings {
  std::string text;
  std::string error;
};

// Loads c.text as t.toml and expects it refused as c says; the whole error.
std::string expect_refused(const RefusedSettings& c) {
  TempDir d;
  d.write("t.toml", c.text);
  std::string error;
  EXPECT_FALSE(load_settings(d.file("t.toml"), error)) << c.text;
  EXPECT_EQ(error.find(d.file(c.error)), 0u) << error;
  return error;
}

TEST(Settings, ErrorsNameFileLineAndKey) {
  const RefusedSettings cases[] = {
      {"[clock]\nmode = \"fast\"\n", "t.toml:2: clock.mode: expected \"system\", \"virtual\" or \"external\""},
      {"\n[ports]\nCOM1 = \"/dev/ttyS0\"\n", "t.toml:3: ports.COM1: expected an I/O address"},
      {"[ports]\n\"0x3F8\" = 5\n", "t.toml:2: ports.0x3F8: expected a text in quotes"},
      {"[printer]\ndevice = \"/dev/lp0\"\nfile = \"x\"\n", "t.toml:3: printer.file: give only one"},
      {"[colours]\nx = 1\n", "t.toml:1: colours: unknown section"},
      {"[drives]\nCD = \"/\"\n", "t.toml:2: drives.CD: expected a drive letter"},
      {"[banner]\nmotto = \"x\"\n", "t.toml:2: banner.motto: unknown key"},
      {"[banner\n", "t.toml:1: banner: a section header is written [name]"},
      {"[gps]\nsource = \"serial\"\n", "t.toml:2: gps.source: expected \"port\" or \"gpsd\""},
      {"[gps]\nport = \"2947\"\n", "t.toml:2: gps.port: expected a port number from 1 to 65535"},
      {"[gps]\nport = 70000\n", "t.toml:2: gps.port: expected a port number from 1 to 65535"},
      {"[gps]\nhost = \"\"\n", "t.toml:2: gps.host: expected a host name"},
      {"[gps]\nspeed = 1\n", "t.toml:2: gps.speed: unknown key"},
      {"[gps]\nearliest_date = \"2018-01-01\"\n", "t.toml:2: gps.earliest_date: expected a date (YYYY-MM-DD)"},
      // One line whatever the file holds: the parser quotes the character it met
      // (here a line end), and a quoted key holds what its escapes say.
      {"[x]\na =i\n t\n", "t.toml:2: x.a: not a number"},
      {"[ports]\n\"1\\n2\\u001b[2J\" = \"x\"\n", "t.toml:2: ports.1\\n2\\x1B[2J: expected an I/O address"},
  };
  for (const auto& c : cases) {
    const std::string error = expect_refused(c);
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// What the parser meets, in the words of one who writes the file by hand, with the
// key the line names (or its section where it names none).
TEST(Settings, ParseErrorsInTheProgramsWords) {
  const RefusedSettings cases[] = {
      {"[ports]\n\"0x3F8\" = /dev/ttyS0   # GOES\n",
       "t.toml:2: ports.0x3F8: a path or a name must be in quotes (\"/dev/ttyS0\")"},
      {"[clock]\nmode = system\n", "t.toml:2: clock.mode: a path or a name must be in quotes (\"system\")"},
      {"[banner]\norganisation = \"x\"\ncountry = \"Nowhere\n", "t.toml:3: banner.country: a quoted text is not closed on its line"},
      {"[banner]\ncountry = 'Nowhere\n", "t.toml:2: banner.country: a quoted text is not closed on its line"},
      // the column is counted in characters: text beyond ASCII on the line
      {"[banner]\ncountry = 'Île de Sein\n", "t.toml:2: banner.country: a quoted text is not closed on its line"},
      {"[banner]\ncountry = \"\"\"Nowhere\n", "t.toml:2: banner.country: a quoted text is not closed on its line"},
      {"[banner]\r\ncountry = \"Nowhere\r\n", "t.toml:2: banner.country: a quoted text is not closed on its line"},
      {"[banner]\ncountry = \"No\x01where\"\n", "t.toml:2: banner.country: a quoted text holds a control character"},
      {"[drives]\nC = \"C:\\DATA\"\n", "t.toml:2: drives.C: a backslash in double quotes must be doubled"},
      {"[clock]\nmode \"system\"\n", "t.toml:2: clock.mode: expected = between the key and its value"},
      {"[clock]\nmode =\n", "t.toml:2: clock.mode: the value is missing after ="},
      {"[clock]\nmode = \"a\"\nmode = \"b\"\n", "t.toml:3: clock.mode: the key is given twice"},
      {"[clock]\n[clock]\n", "t.toml:2: clock: the section is given twice"},
      {"[station]\nlock_wait = 06\n", "t.toml:2: station.lock_wait: a number must not begin with 0"},
      {"[station]\nlock_wait = 60s\n", "t.toml:2: station.lock_wait: not a number"},
      {"[clock]\nmode = \"system\" extra\n", "t.toml:2: clock.mode: only a # comment may follow the value"},
      {"[gps]\nearliest_date = 2018-13-01\n", "t.toml:2: gps.earliest_date: not a date YYYY-MM-DD (expected month"},
      {"[banner]\ncountry = \"a\xff\"\n", "t.toml:2: banner.country: holds bytes that are not UTF-8 text"},
      {"[clock]\n= \"x\"\n", "t.toml:2: clock: a line must be KEY = VALUE, a [section] or a # comment"},
      {"mode = \"x\" \"y\"\n", "t.toml:1: mode: only a # comment may follow the value"},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST(Settings, AFileThatCanNotBeReadIsNamedWithTheReason) {
  TempDir d;
  std::string error;
  EXPECT_FALSE(load_settings(d.file("none.toml"), error));
  EXPECT_EQ(error, d.file("none.toml") + ": can not be read: No such file or directory");
  EXPECT_FALSE(load_settings(d.path(), error));
  EXPECT_EQ(error, d.path() + ": can not be read: Is a directory");
  d.write("big.toml", std::string((1 << 20) + 1, '#'));
  EXPECT_FALSE(load_settings(d.file("big.toml"), error));
  EXPECT_EQ(error, d.file("big.toml") + ": is larger than 1 MiB: not a settings file");
}

TEST(DosPaths, DrivesBackslashesAndCase) {
  TempDir station, drive;
  drive.write("Data/PROBE.dir", "x");
  station.write("SData/tesac.dat", "y");
  DosPaths p(station.path(), {{'C', drive.path()}});
  EXPECT_EQ(p.resolve("C:\\DATA\\PROBE.DIR"), drive.path() + "/Data/PROBE.dir");
  EXPECT_EQ(p.resolve("c:\\data\\probe.dir  "), drive.path() + "/Data/PROBE.dir");
  EXPECT_EQ(p.resolve("SDATA\\TESAC.DAT"), station.path() + "/SData/tesac.dat");
  EXPECT_EQ(p.resolve("C:\\DATA\\NEW.DAT"), drive.path() + "/Data/NEW.DAT");  // a new file keeps its case
  EXPECT_EQ(p.resolve("CFSYS.CFG"), station.path() + "/CFSYS.CFG");
  EXPECT_EQ(p.resolve("Q:\\X.DAT"), "");  // a drive without a directory
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
  TempDir d;
  d.write("CFSYS.CFG", std::string(72, 'a'));
  bool created = false;
  EXPECT_EQ(write_file_atomically(d.file("CFSYS.CFG"), std::string(72, 'b'), &created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(d.read("CFSYS.CFG"), std::string(72, 'b'));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(d.path())) (void)e, ++files;
  EXPECT_EQ(files, 1);
  EXPECT_NE(write_file_atomically(d.file("no/such/dir/CFSYS.CFG"), "x", &created), 0);
  EXPECT_FALSE(created);
}

// A configuration rewritten by whoever runs the program stays the station's.
TEST(AtomicFile, KeepsTheOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  TempDir d;
  d.write("CFGOES.CFG", "old");
  ASSERT_EQ(chown(d.file("CFGOES.CFG").c_str(), 1234, 5678), 0);
  ASSERT_EQ(chmod(d.file("CFGOES.CFG").c_str(), 0640), 0);
  bool created = false;
  ASSERT_EQ(write_file_atomically(d.file("CFGOES.CFG"), "new", &created), 0);
  struct stat st{};
  ASSERT_EQ(stat(d.file("CFGOES.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(d.read("CFGOES.CFG"), "new");
}

// An unprivileged user may not give the file back to its owner: the rewrite of
// a file it may write still happens, and the file is that user's.
TEST(AtomicFile, OwnerThatCanNotBeGivenStillRewrites) {
  if (geteuid() != 0) GTEST_SKIP() << "setting up two users needs root";
  TempDir d;
  d.write("CFGOES.CFG", "old");
  ASSERT_EQ(chown(d.file("CFGOES.CFG").c_str(), 1234, 1234), 0);
  ASSERT_EQ(chmod(d.file("CFGOES.CFG").c_str(), 0666), 0);
  ASSERT_EQ(chmod(d.path().c_str(), 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(4321) != 0 || setuid(4321) != 0) _exit(100);
    bool created = false;
    _exit(write_file_atomically(d.file("CFGOES.CFG"), "new", &created));
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  struct stat st{};
  ASSERT_EQ(stat(d.file("CFGOES.CFG").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(d.read("CFGOES.CFG"), "new");
}

TEST(VirtualClock, OffsetSurvivesARestart) {
  TempDir d;
  const std::string state = d.file("morb-clock.state");
  {
    VirtualClock c(state);
    const int64_t target = int64_t(946684800) * 1000000;  // 2000-01-01
    ASSERT_TRUE(c.set_utc(target));
    EXPECT_LT(std::llabs(c.utc_us() - target), 2000000);
  }
  VirtualClock again(state);
  EXPECT_LT(std::llabs(again.utc_us() - int64_t(946684800) * 1000000), 2000000);
}

TEST(VirtualClock, PlantedLinkBesideTheStateIsNotFollowed) {
  TempDir d;
  d.write("victim", "keep me\n");
  const std::string state = d.file("morb-clock.state");
  ASSERT_EQ(symlink(d.file("victim").c_str(), (state + ".tmp").c_str()), 0);
  VirtualClock c(state);
  ASSERT_TRUE(c.set_utc(int64_t(946684800) * 1000000));
  EXPECT_EQ(d.read("victim"), "keep me\n");
  VirtualClock again(state);
  EXPECT_LT(std::llabs(again.utc_us() - int64_t(946684800) * 1000000), 2000000);
}

// The state file's text at a system time of 2027-01-02 00:00:00 UTC.
struct ClockStateCase {
  const char* legend;
  std::string text;
  std::optional<int64_t> offset;  // nothing: refused
  const char* why;                // the refusal's words
};

constexpr int64_t kStateNowUs = int64_t(1798848000) * 1000000;

class VirtualClockState : public ::testing::TestWithParam<ClockStateCase> {};

TEST_P(VirtualClockState, OffsetOrRefusal) {
  const ClockStateCase& c = GetParam();
  std::string why;
  EXPECT_EQ(virtual_clock_offset(c.text, kStateNowUs, why), c.offset);
  EXPECT_NE(why.find(c.why), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VirtualClockState,
    ::testing::Values(
        ClockStateCase{"AsWritten", "-5000000\n", -5000000, ""},
        ClockStateCase{"Zero", "0", 0, ""},
        ClockStateCase{"BlanksAround", " \t123\r\n\n", 123, ""},
        ClockStateCase{"First1980Microsecond", std::to_string(kVirtualClockEarliestUs - kStateNowUs),
                       kVirtualClockEarliestUs - kStateNowUs, ""},
        ClockStateCase{"Last2099Microsecond", std::to_string(kVirtualClockEndUs - 1 - kStateNowUs),
                       kVirtualClockEndUs - 1 - kStateNowUs, ""},
        ClockStateCase{"Into1979", std::to_string(kVirtualClockEarliestUs - 1 - kStateNowUs), std::nullopt,
                       "outside the years 1980 to 2099"},
        ClockStateCase{"Into2100", std::to_string(kVirtualClockEndUs - kStateNowUs), std::nullopt,
                       "outside the years 1980 to 2099"},
        ClockStateCase{"LargestOffset", "9223372036854775807", std::nullopt, "outside the years 1980 to 2099"},
        ClockStateCase{"SmallestOffset", "-9223372036854775808", std::nullopt, "outside the years 1980 to 2099"},
        ClockStateCase{"BeyondAnyNumberUp", "99999999999999999999", std::nullopt, "beyond any date"},
        ClockStateCase{"BeyondAnyNumberDown", "-99999999999999999999", std::nullopt, "beyond any date"},
        ClockStateCase{"Word", "soon\n", std::nullopt, "not hold a whole number"},
        ClockStateCase{"TrailingText", "12abc", std::nullopt, "not hold a whole number"},
        ClockStateCase{"Fraction", "1.5", std::nullopt, "not hold a whole number"},
        ClockStateCase{"PlusSign", "+5", std::nullopt, "not hold a whole number"},
        ClockStateCase{"TwoNumbers", "5 6", std::nullopt, "not hold a whole number"},
        ClockStateCase{"MinusAlone", "-", std::nullopt, "not hold a whole number"},
        ClockStateCase{"Empty", "", std::nullopt, "is empty"},
        ClockStateCase{"BlanksOnly", " \n", std::nullopt, "is empty"}),
    [](const auto& info) { return std::string(info.param.legend); });

TEST(VirtualClock, UnusableStateIsRefusedNamingTheFile) {
  TempDir d;
  const std::string state = d.file("morb-clock.state");
  d.write("morb-clock.state", "99999999999999999999\n");
  VirtualClock c(state);
  EXPECT_NE(c.load_error().find(state), std::string::npos) << c.load_error();
  EXPECT_EQ(c.offset_us(), 0);
  EXPECT_LT(std::llabs(c.utc_us() - SystemClock().utc_us()), 2000000);
}

TEST(VirtualClock, MissingStateStartsAtTheSystemTime) {
  TempDir d;
  VirtualClock c(d.file("morb-clock.state"));
  EXPECT_EQ(c.load_error(), "");
  EXPECT_EQ(c.offset_us(), 0);
}

TEST(VirtualClock, UnreadableStateIsRefusedNamingTheFile) {
  TempDir d;
  // A directory in its place opens but can not be read.
  ASSERT_EQ(mkdir(d.file("morb-clock.state").c_str(), 0755), 0);
  VirtualClock c(d.file("morb-clock.state"));
  EXPECT_NE(c.load_error().find(d.file("morb-clock.state")), std::string::npos) << c.load_error();
}

TEST(VirtualClock, UnwritableStateIsAClearRefusal) {
  VirtualClock c("/nonexistent-dir/morb-clock.state");
  EXPECT_FALSE(c.set_utc(0));
  EXPECT_NE(c.error_text().find("can not be set"), std::string::npos);
}

TEST(SystemClockSetting, RefusalIsNeverSuccess) {
  if (geteuid() == 0) GTEST_SKIP() << "root may set the clock; not tried";
  SystemClock c;
  EXPECT_FALSE(c.set_utc(c.utc_us()));
  EXPECT_NE(c.error_text().find("CAP_SYS_TIME"), std::string::npos);
}

TEST(Printer, ReadyRuleOfTheStatusBits) {
  EXPECT_EQ(printer_ready_from_bits(0x10), 0);
  EXPECT_EQ(printer_ready_from_bits(0x10 | 0x80 | 0x40), 0);  // other bits are not looked at
  EXPECT_EQ(printer_ready_from_bits(0x00), -1);
  EXPECT_EQ(printer_ready_from_bits(0x10 | 0x20), -1);
  EXPECT_EQ(printer_ready_from_bits(0x10 | 0x08), -1);
}

TEST(Printer, FileBackendAppends) {
  TempDir d;
  d.write("prn.txt", "old\n");
  auto p = make_printer({PrinterSettings::Kind::File, d.file("prn.txt")});
  EXPECT_EQ(p->status(), 0);
  for (char c : std::string("new\r\n\f")) p->put(c);
  p->end_job();
  EXPECT_EQ(d.read("prn.txt"), "old\nnew\r\n\f");
  EXPECT_EQ(make_printer({PrinterSettings::Kind::File, "/nonexistent-dir/p"})->status(), -1);
  EXPECT_EQ(make_printer({})->status(), -1);
  EXPECT_EQ(make_printer({PrinterSettings::Kind::Device, "/nonexistent-lp"})->status(), -1);
}

TEST(PosixShellRun, RunsWithDashCAndReportsAMissingShell) {
  TempDir d;
  PosixShell sh("/bin/sh", nullptr);
  EXPECT_EQ(sh.run("echo ran > " + d.file("out")), 0);
  EXPECT_EQ(d.read("out"), "ran\n");
  EXPECT_EQ(sh.run("exit 3"), 0);  // the command's own status is not looked at
  PosixShell none("/nonexistent/shell", nullptr);
  EXPECT_EQ(none.run("true"), 10);
}

}  // namespace
}  // namespace morb

#include "base/pc_clock.hpp"

namespace morb {
namespace {

TEST(PcTime, SetsTimeAndDateAsDosDid) {
  test::Rig rig;  // 2026-12-31 12:00:00
  EXPECT_TRUE(rig.morb.console.pc_clock.set_time(23, 59, 58));
  EXPECT_EQ(rig.clock.utc_us() / 1000000, 1798761598);
  EXPECT_TRUE(rig.morb.console.pc_clock.set_date(99, 12, 31));  // 1999-12-31, time kept
  EXPECT_EQ(rig.clock.utc_us() / 1000000, 946684798);
  EXPECT_TRUE(rig.morb.console.pc_clock.set_date(1997, 1, 1));
  EXPECT_EQ(rig.clock.utc_us() / 1000000, 852163198);
  // Out of range: ignored, the clock keeps its value.
  EXPECT_FALSE(rig.morb.console.pc_clock.set_time(24, 0, 0));
  EXPECT_FALSE(rig.morb.console.pc_clock.set_date(1997, 2, 29));
  EXPECT_EQ(rig.clock.set_count, 3);
}

TEST(PcTime, RefusalIsShownOnceAndNeverSuccess) {
  test::Rig rig;
  rig.clock.refuse_set = true;
  EXPECT_FALSE(rig.morb.console.pc_clock.set_time(1, 2, 3));
  EXPECT_FALSE(rig.morb.console.pc_clock.set_time(1, 2, 3));
  const std::string screen = rig.screen.dump();
  const size_t first = screen.find("refused by test");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(screen.find("refused by test", first + 1), std::string::npos);
}

}  // namespace
}  // namespace morb
