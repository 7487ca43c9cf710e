// Report runs without a terminal against the Sutron simulator: standard input
// from /dev/null, standard output to a file, as a service or cron runs them. The
// journal is the screen's lines, time-stamped and plain; each report is sent once.
#include <gtest/gtest.h>

#include "devices/exit_status.hpp"
#include "devices/station_lock.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "goes/goes_config.hpp"
#include "goes/goes_sim_process.hpp"
#include "program/startup.hpp"
#include "reports/data_fixtures.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"
#include "support/shell_command.hpp"
#include "support/test_user.hpp"

namespace morb {
namespace {

constexpr int kMessageDelayWord = 6;
constexpr int kGoesEnabledWord = 9;
constexpr int kSentMarkWord = 23;

const std::string kMetRecord = std::string("2612311400  ABCD   ") +
                               "31234" "99123" "51234" "41598" "31012" "00///" "10123" "21001" "40123" "52010"
                               "70222" "81234" "22214" "01234" "20101" "31212" "40101" "50202" "61234" "81111"
                               "12345" "XYZ" "  " "  1 22333-12";
const std::string kProbeRecord = test::probe_line(5, 23, 99, 3, 7, 12, 34, 4150, "-12.508", " 145.250", 0);

// A station with one unsent record of each kind; bufrs.cfg gives selector 0 the
// message type message_type (8 MET, 9 BATHY).
struct UnattendedStation {
  UnattendedStation(const std::string& tty, int message_type) {
    {
      test::Rig rig;
      Morb& m = rig.morb;
      m.system.word(kMessageDelayWord) = 100;
      m.system.word(kGoesEnabledWord) = 1;
      m.system.word(kSentMarkWord) = 7;
      dir.write("CFSYS.CFG", encode_system_config(m));
      GoesConfig g;
      test::sample_sutron_link(g);
      g.transmitter_state = kTransmitterEnabled;
      // Intervals of 0: no transmit window holds the run up.
      g.slots = {MessageSlot{"1234ABCD", 95, 1, 0, 1500, 1}, MessageSlot{"5678EF01", 97, 0, 0, 4500, 0}};
      g.bathy_physical_buffer_size = 500;
      g.met_physical_buffer_size = 426;
      const auto bytes = encode_goes_config(g);
      dir.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
    }
    dir.write("CFGPS.CFG", std::string(40, '\0'));
    dir.write("xbtmet.cfg", "DATA\\\r\n\r\n\r\n\r\n");
    dir.write("bufrs.cfg", test::bufrs_value(364, 23) + test::bufrs_value(47, message_type) +
                               test::bufrs_value(9999, 0) + test::bufrs_text(0, "KAOU"));
    dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + tty + "\"\n[clock]\nmode = \"virtual\"\n");
    std::filesystem::create_directories(dir.file("DATA"));
    std::filesystem::create_directories(dir.file("SDATA"));
    dir.write("DATA/MET.DAT", kMetRecord + "\r\n");
    dir.write("DATA/PROBE.DIR", kProbeRecord + "\r\n");
    DropRecord drop = test::sample_record(5, 23, 4150, 150);
    drop.extended_values = {27, 15, -53, 12, 34, 1, 1, 98, 0, 1};
    dir.write("DATA/05990307.023", test::drop_file_bytes(drop, true));
    dir.write("SDATA/TESAC.DAT", "KKXX 07129 1234/ 32530 14515 88870\r\n20000 31500 20010 31450 WTEC\r\n");
  }
  test::TempDir dir;
};

struct RunResult {
  int status = -1;
  std::string journal;  // standard output
  std::string errors;   // standard error
};

// morb args in dir with no terminal at all: standard input /dev/null, standard
// output and error to files.
// With as_test_user, morb itself runs as the unprivileged test user (the
// journal files are still made by the shell).
RunResult run_unattended(const test::TempDir& dir, const std::string& args, bool as_test_user = false) {
  const std::string morb = MORB_BINARY_DIR "/morb " + args;
  const std::string command = "cd " + test::shell_quote(dir.path()) + " && timeout 30 " +
                              (as_test_user ? test::as_test_user(morb) : morb) + " </dev/null >journal.out 2>journal.err";
  RunResult r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.journal = dir.read("journal.out");
  r.errors = dir.read("journal.err");
  return r;
}

// Every line time-stamped UTC, then printable ASCII only: no escape byte, no
// line end but the last.
void expect_plain_journal(const std::string& journal) {
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.back(), '\n');
  const std::regex line_form("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ [\\x20-\\x7e]*");
  std::istringstream lines(journal);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(std::regex_match(line, line_form)) << "line: " << ::testing::PrintToString(line);
}

size_t loads_in(const std::string& log) {
  size_t n = 0;
  for (size_t at = log.find("\rL"); at != std::string::npos; at = log.find("\rL", at + 1)) ++n;
  return n;
}

struct SelectorCase {
  const char* legend;
  const char* selector;
  int message_type;    // of bufrs.cfg, for selector 0
  const char* load;    // what the transmitter is loaded with; none for the listing
  const char* stamped_file;  // the record marked sent; none where the data has no mark
  const char* shown;   // a line of the journal
};

class UnattendedSelector : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(UnattendedSelector, RunsWithoutATerminalSendsOnceAndSaysAlreadySentAfter) {
  const SelectorCase& c = GetParam();
  test::GoesSim sim({"--model", "sutron"});
  ASSERT_FALSE(sim.tty().empty());
  UnattendedStation station(sim.tty(), c.message_type);
  const auto start = std::chrono::steady_clock::now();
  const RunResult first = run_unattended(station.dir, c.selector);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));  // two status reads at the simulator's pace
  EXPECT_EQ(first.status, 0) << first.journal << first.errors;
  expect_plain_journal(first.journal);
  EXPECT_NE(first.journal.find(c.shown), std::string::npos) << first.journal;
  // The station's reports decode ashore: no warning.
  EXPECT_EQ(first.journal.find("does not decode"), std::string::npos) << first.journal;
  // The closing listing, without waiting for a key.
  EXPECT_NE(first.journal.find("GOES SYSTEM STATUS"), std::string::npos) << first.journal;
  const std::string log = sim.log();
  if (*c.load == '\0') {
    EXPECT_EQ(log, "?\rG\rS2\rS1\r?\r");
    return;
  }
  EXPECT_EQ(loads_in(log), 1u) << log;
  EXPECT_NE(log.find(c.load), std::string::npos) << log;
  if (*c.stamped_file == '\0') return;
  const std::string stamped = station.dir.read(c.stamped_file);
  if (std::string(c.stamped_file) == "DATA/PROBE.DIR")
    EXPECT_EQ(stamped, kProbeRecord.substr(0, 34) + "07" + kProbeRecord.substr(36) + "\r\n");
  else
    EXPECT_EQ(stamped.substr(127), "07  1 22333-12\r\n");

  // The second run finds the record marked: no, unasked, and nothing sent. Once,
  // for the SHIP run (the same question and answer serve every kind), then
  // --resend answers yes.
  if (std::string_view(c.selector) != "1") return;
  const RunResult second = run_unattended(station.dir, c.selector);
  EXPECT_EQ(second.status, exit_status::kNothingToSend) << second.journal;
  expect_plain_journal(second.journal);
  EXPECT_NE(second.journal.find("Records marked as already sent.  Do you want to send it again(Y/N)>N"),
            std::string::npos)
      << second.journal;
  EXPECT_EQ(loads_in(sim.log()), 1u) << sim.log();
  EXPECT_EQ(station.dir.read(c.stamped_file), stamped);
  const RunResult again = run_unattended(station.dir, "--resend 1");
  EXPECT_EQ(again.status, exit_status::kDone) << again.journal << again.errors;
  EXPECT_NE(again.journal.find("Records marked as already sent.  Do you want to send it again(Y/N)>Y"),
            std::string::npos)
      << again.journal;
  EXPECT_EQ(loads_in(sim.log()), 2u) << sim.log();
}

INSTANTIATE_TEST_SUITE_P(
    Selectors, UnattendedSelector,
    ::testing::Values(
        SelectorCase{"AutomaticBathy", "0", 9, "\rL1JJYY 07039 1234/ 31230 14515", "DATA/PROBE.DIR",
                     "Buffer space needed is:"},
        SelectorCase{"Ship", "1", 0, "\rL2BBXX ABCD 31234 99123", "DATA/MET.DAT", "Buffer space needed is: 133"},
        SelectorCase{"Bathy", "2", 0, "\rL1JJYY 07039 1234/ 31230 14515", "DATA/PROBE.DIR",
                     "Buffer space needed is:"},
        SelectorCase{"Tesac", "3", 0, "\rL1KKXX 07129 1234/ 32530 14515 88870", "",
                     "Pause - Please enter a blank line (to continue) or a DOS command."},
        SelectorCase{"Listing", "4", 0, "", "", "Hit any key to continue>"}),
    [](const ::testing::TestParamInfo<SelectorCase>& info) { return std::string(info.param.legend); });

// A MET.DAT group that would not decode ashore (tendency 9): the run's output
// says which group and why, on the screen's lines before the load and again
// after them; the transmitter gets the report as written, the log the warning
// before the intent, and the run's status is that of the load.
TEST(Unattended, AGroupThatDoesNotDecodeIsSaidAndTheReportSentAsWritten) {
  test::GoesSim sim({"--model", "sutron"});
  ASSERT_FALSE(sim.tty().empty());
  UnattendedStation station(sim.tty(), 0);
  std::string record = kMetRecord;
  record.replace(record.find("52010"), 5, "59012");
  station.dir.write("DATA/MET.DAT", record + "\r\n");
  const RunResult run = run_unattended(station.dir, "--no-terminal 1");
  EXPECT_EQ(run.status, exit_status::kDone) << run.journal << run.errors;
  expect_plain_journal(run.journal);
  const std::string fault = " Group 59012 (5appp, pressure tendency) does not decode: characteristic 9 is not";
  const size_t on_screen = run.journal.find("Z  The MET report does not decode ashore in 1 group; it is loaded as written.\n");
  ASSERT_NE(on_screen, std::string::npos) << run.journal;
  EXPECT_NE(run.journal.find("Z " + fault + "\n", on_screen), std::string::npos) << run.journal;
  const size_t loaded = run.journal.find("Buffer space needed is: 133");
  EXPECT_LT(on_screen, loaded);
  EXPECT_NE(run.journal.find("Z morb:" + fault + " in code table 0200.\n", loaded), std::string::npos) << run.journal;
  EXPECT_EQ(loads_in(sim.log()), 1u) << sim.log();
  EXPECT_NE(sim.log().find("\rL2BBXX ABCD 31234 99123 51234 41598 31012 10123 21001 40123 59012 70222 81234 22214 "
                           "01234 20101 31212 40101 50202 61234 81111 ICE 12345\r"),
            std::string::npos)
      << sim.log();
  const std::string log = station.dir.read("morb-transmissions.log");
  const size_t warning = log.find(" DECODE MET record=MET.DAT:2612311400:ABCD group=59012 fault=5appp, pressure "
                                  "tendency: characteristic 9 is not in code table 0200\n");
  ASSERT_NE(warning, std::string::npos) << log;
  EXPECT_LT(warning, log.find(" result=intent "));
  EXPECT_NE(log.find(" result=sent "), std::string::npos) << log;
}

// A transmitter port whose device is not there: its line in the journal, at once.
TEST(Unattended, AMissingTransmitterDeviceIsNamed) {
  test::TempDir gone;
  test::give_to_test_user(gone.path());
  const std::string missing = gone.file("ttyGOES");
  UnattendedStation station(missing, 8);
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = run_unattended(station.dir, "1");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(r.status, exit_status::kTransmitterFailed) << r.journal;
  expect_plain_journal(r.journal);
  EXPECT_NE(r.journal.find("Z  Serial device " + missing + " does not exist\n"), std::string::npos) << r.journal;
  // Nothing went out: the record stays unmarked.
  EXPECT_EQ(station.dir.read("DATA/MET.DAT"), kMetRecord + "\r\n");
}

// A station another run holds: the unattended run says who holds it at once,
// waits its lock_wait, sends nothing and ends with the busy status.
TEST(Unattended, ABusyStationIsNamedAndNothingSent) {
  UnattendedStation station("/nonexistent/goes", 8);
  station.dir.write("morb.toml", station.dir.read("morb.toml") + "[station]\nlock_wait = 1\n");
  SystemClock clock;
  std::string error;
  bool busy = false;
  std::optional<StationLock> held =
      StationLock::take(station.dir.file(kStationLockName), clock, 0, "morb 1 (the test)", error, busy);
  ASSERT_TRUE(held) << error;
  const RunResult r = run_unattended(station.dir, "1");
  EXPECT_EQ(r.status, exit_status::kStationBusy) << r.journal << r.errors;
  EXPECT_NE(r.errors.find("morb: the station is in use by"), std::string::npos) << r.errors;
  EXPECT_EQ(station.dir.read("DATA/MET.DAT"), kMetRecord + "\r\n");
}

// A lock file that can not be opened at all is no other run: the station's own
// fault (status 1), said on a line, nothing sent.
TEST(Unattended, ALockFileThatCanNotBeOpenedIsAStationError) {
  UnattendedStation station("/nonexistent/goes", 8);
  std::filesystem::create_directory(station.dir.file(kStationLockName));
  const RunResult r = run_unattended(station.dir, "1");
  EXPECT_EQ(r.status, exit_status::kStationError) << r.journal << r.errors;
  EXPECT_EQ(r.errors, "morb: the station lock " + station.dir.file(kStationLockName) +
                          " can not be opened: Is a directory\n");
  EXPECT_EQ(station.dir.read("DATA/MET.DAT"), kMetRecord + "\r\n");
}

// The listing on a station whose directory takes no new file: the status is
// read, and the write-back of CFGOES.CFG that could not be made is said after
// the listing, with the file's Linux path.
TEST(Unattended, AListingOnAReadOnlyStationSaysItsWriteBackFailed) {
  test::GoesSim sim({"--model", "sutron"});
  ASSERT_FALSE(sim.tty().empty());
  UnattendedStation station(sim.tty(), 8);
  station.dir.write(kStationLockName, "");  // a lock file the station already has
  test::give_to_test_user(station.dir.path());
  const std::string cfgoes = station.dir.read("CFGOES.CFG");
  ASSERT_EQ(chmod(station.dir.path().c_str(), 0555), 0);
  const RunResult r = run_unattended(station.dir, "4", true);
  ASSERT_EQ(chmod(station.dir.path().c_str(), 0755), 0);
  EXPECT_EQ(r.status, exit_status::kDone) << r.journal << r.errors;
  EXPECT_NE(r.journal.find("GOES SYSTEM STATUS"), std::string::npos) << r.journal;
  EXPECT_NE(r.journal.find("Z morb: CFGOES.CFG not written (Permission denied): " + station.dir.file("CFGOES.CFG") +
                           " stays as it was\n"),
            std::string::npos)
      << r.journal << r.errors;
  EXPECT_EQ(station.dir.read("CFGOES.CFG"), cfgoes);
}

// A file error ends the run, its question answered and shown.
TEST(Unattended, AFileErrorEndsTheRun) {
  UnattendedStation station("/nonexistent/goes", 8);
  std::filesystem::remove(station.dir.file("DATA/MET.DAT"));
  const RunResult r = run_unattended(station.dir, "1");
  EXPECT_EQ(r.status, exit_status::kStationError) << r.journal;
  expect_plain_journal(r.journal);
  EXPECT_NE(r.journal.find("Do you want to abort program(Y/N)>Y\n"), std::string::npos) << r.journal;
  EXPECT_NE(r.journal.find("Stop - Program terminated."), std::string::npos) << r.journal;
}

// The session is the operator's: without a terminal it is refused, as before.
TEST(Unattended, TheSessionStillNeedsATerminal) {
  UnattendedStation station("/nonexistent/goes", 8);
  for (const char* args : {"", "S", "--no-terminal 5"}) {
    const RunResult r = run_unattended(station.dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_TRUE(r.journal.empty()) << args;
    EXPECT_NE(r.errors.find("standard input and output must be a terminal"), std::string::npos) << r.errors;
  }
}

struct PlantedLinkCase {
  const char* legend;
  const char* selector;
  const char* file;   // in the station, made a link to a file outside it
  const char* shown;  // the journal's line naming it
};

void PrintTo(const PlantedLinkCase& c, std::ostream* os) { *os << c.legend; }

class UnattendedPlantedLink : public ::testing::TestWithParam<PlantedLinkCase> {};

// Another user planted a link in the station to a file of ours outside it (the
// run is root's, the link nobody's): the run refuses to write through it
// before anything is loaded, names the file, and ends as a station error; the
// file outside is left as it was.
TEST_P(UnattendedPlantedLink, IsRefusedBeforeAnythingIsSent) {
  const PlantedLinkCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to be made";
  test::GoesSim sim({"--model", "sutron"});
  ASSERT_FALSE(sim.tty().empty());
  UnattendedStation station(sim.tty(), 0);
  test::TempDir outside;
  const std::string kept = station.dir.exists(c.file) ? station.dir.read(c.file) : "not the station's\n";
  outside.write("victim", kept);
  std::filesystem::remove(station.dir.file(c.file));
  ASSERT_EQ(symlink(outside.file("victim").c_str(), station.dir.file(c.file).c_str()), 0);
  ASSERT_EQ(lchown(station.dir.file(c.file).c_str(), test::test_user_id(), test::test_user_id()), 0);
  const RunResult r = run_unattended(station.dir, c.selector);
  EXPECT_EQ(r.status, exit_status::kStationError) << r.journal << r.errors;
  expect_plain_journal(r.journal);
  EXPECT_NE(r.journal.find(c.shown), std::string::npos) << r.journal;
  EXPECT_NE(r.journal.find("Stop - Program terminated."), std::string::npos) << r.journal;
  EXPECT_EQ(loads_in(sim.log()), 0u) << sim.log();
  EXPECT_EQ(outside.read("victim"), kept);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnattendedPlantedLink,
    ::testing::Values(PlantedLinkCase{"MetDat", "1", "DATA/MET.DAT", "Z  File I/O err.    13  opening  DATA\\MET.DAT\n"},
                      PlantedLinkCase{"ProbeDir", "2", "DATA/PROBE.DIR", "Z  File I/O err.    13  writing  DATA\\PROBE.DIR\n"},
                      PlantedLinkCase{"DropFile", "2", "DATA/05990307.023", "Z  File I/O err.    13  writing  DATA\\05990307.023\n"},
                      PlantedLinkCase{"TransmissionLog", "1", "morb-transmissions.log",
                                      "Z  File I/O err.    13  writing  morb-transmissions.log\n"}),
    [](const ::testing::TestParamInfo<PlantedLinkCase>& info) { return std::string(info.param.legend); });

}  // namespace
}  // namespace morb
