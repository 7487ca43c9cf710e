// The real morb binary in a real terminal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/fakes.hpp"
#include "support/test_user.hpp"
#include "support/tmux_session.hpp"

namespace morb {
namespace {

const std::string kMorb = MORB_BINARY_DIR "/morb";

std::string run_capture(const std::string& cmd, int& status) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = WEXITSTATUS(pclose(p));
  return out;
}

TEST(MorbTerminal, MissingCfsysStopsWithReturnCodeOne) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir station;
  test::TmuxSession t(station.path(), kMorb + " 1");
  ASSERT_TRUE(t.wait_for(" CFSYS.CFG file missing.  Run Setup-Configuation to rebuild.")) << t.screen();
  EXPECT_TRUE(t.wait_for("Pause - Please enter a blank line (to continue) or a DOS command."));
  EXPECT_TRUE(t.wait_for("TULIK/MORB"));
  t.send("Enter");
  EXPECT_EQ(t.wait_exit(), 1);
  EXPECT_TRUE(t.wait_for("Return code 1")) << t.screen();
  EXPECT_FALSE(station.exists("CFSYS.CFG"));
}

TEST(MorbTerminal, TypedCommandRunsInTheShell) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir station;
  test::TmuxSession t(station.path(), kMorb);
  ASSERT_TRUE(t.wait_for("Pause - Please enter"));
  t.send("touch ran-by-morb", true);
  t.send("Enter");
  EXPECT_EQ(t.wait_exit(), 1);
  EXPECT_TRUE(station.exists("ran-by-morb"));
}

TEST(MorbTerminal, SmallTerminalIsToldToGrow) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir station;
  test::TmuxSession t(station.path(), kMorb, 60, 20);
  ASSERT_TRUE(t.wait_for("MORB needs a terminal of at least 80 x 25 characters.")) << t.screen();
  t.resize(80, 25);
  EXPECT_TRUE(t.wait_for("CFSYS.CFG file missing.")) << t.screen();
  t.send("Enter");
  EXPECT_EQ(t.wait_exit(), 1);
}

TEST(MorbTerminal, TerminateSignalEndsInOrder) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir station;
  test::TmuxSession t(station.path(), "sh -c 'echo $$ > morb.pid; exec " + kMorb + "'");
  ASSERT_TRUE(t.wait_for("Pause - Please enter"));
  std::string pid = station.read("morb.pid");
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  ASSERT_FALSE(pid.empty());
  int status = 0;
  run_capture("kill -INT " + pid, status);  // Ctrl-C never ends the program
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(t.wait_for("Pause - Please enter", 500));
  run_capture("kill -TERM " + pid, status);
  EXPECT_EQ(t.wait_exit(), 143);
  // Said on the terminal once the screen is given back.
  EXPECT_TRUE(t.wait_for("morb: ended by signal 15 (SIGTERM)")) << t.screen();
}

TEST(MorbTerminal, SecondReportRunOfAStationSendsNothing) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir station;
  station.write("morb.toml", "[station]\nlock_wait = 1\n");
  // The first run holds the station while it waits at its pause.
  test::TmuxSession first(station.path(), kMorb + " 1");
  ASSERT_TRUE(first.wait_for("Pause - Please enter")) << first.screen();
  test::TmuxSession second(station.path(), kMorb + " 2");
  EXPECT_EQ(second.wait_exit(), 3);
  EXPECT_TRUE(second.wait_for("another MORB is sending from this station")) << second.screen();
  first.send("Enter");
  EXPECT_EQ(first.wait_exit(), 1);
}

// The session holds the station as a report run does: a report run started
// meanwhile says at once whom it waits for, and goes on once the session ends.
TEST(MorbTerminal, AReportRunWaitsForTheSessionAndSaysWhoHoldsTheStation) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir station;
  station.write("morb.toml", "[station]\nlock_wait = 4\n");
  test::TmuxSession session(station.path(), kMorb);
  ASSERT_TRUE(session.wait_for("Pause - Please enter")) << session.screen();
  const int holder = session.program_pid("morb");
  ASSERT_GT(holder, 0);
  test::TmuxSession report(station.path(), kMorb + " 1");
  EXPECT_TRUE(report.wait_for("morb: the station is in use by pid " + std::to_string(holder) +
                                  " (morb) since ",
                              1000))
      << report.screen();
  EXPECT_TRUE(report.wait_for(" UTC\nmorb: waiting up to 4 s for it\n", 100)) << report.screen();
  session.send("Enter");
  EXPECT_EQ(session.wait_exit(), 1);
  // The report run has the station now: it goes on to its own start-up.
  ASSERT_TRUE(report.wait_for(" CFSYS.CFG file missing.", 3000)) << report.screen();
  EXPECT_NE(station.read("MORB.LCK").find(" (morb 1) since "), std::string::npos) << station.read("MORB.LCK");
  report.send("Enter");
  EXPECT_EQ(report.wait_exit(), 1);
  EXPECT_EQ(station.read("MORB.LCK"), "") << "nobody holds the station";
}

TEST(MorbCommandLine, ASessionWithoutATerminalSaysWhyAndStatusTwo) {
  test::TempDir station;
  int status = -1;
  // The session: a report run (0 to 4) goes on without a terminal, the session does not.
  const std::string out = run_capture("cd " + station.path() + " && " + kMorb + " </dev/null", status);
  EXPECT_EQ(out, "morb: standard input and output must be a terminal (80 x 25 or larger)\n"
                 "morb: only a report run (SELECTOR 0 to 4) goes on without one\n");
  EXPECT_EQ(status, 2);
}

TEST(MorbTerminal, RelativeSettingsPathIsTakenFromTheCurrentDirectory) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir here;
  test::TempDir station;
  here.write("ship.toml", "[banner]\norganisation = \"Settings Beside The User\"\n");
  test::give_to_test_user(station.path());
  test::TmuxSession t(here.path(), kMorb + " --station " + station.path() + " --settings ship.toml 1");
  ASSERT_TRUE(t.wait_for("Settings Beside The User")) << t.screen();
  t.send("Enter");
  EXPECT_EQ(t.wait_exit(), 1);
}

TEST(MorbCommandLine, HelpVersionAndUsageErrors) {
  int status = -1;
  EXPECT_NE(run_capture(kMorb + " --help", status).find("Usage: morb"), std::string::npos);
  EXPECT_EQ(status, 0);
  EXPECT_NE(run_capture(kMorb + " --version", status).find("morb 4.54"), std::string::npos);
  EXPECT_EQ(status, 0);
  EXPECT_NE(run_capture(kMorb + " --frobnicate", status).find("unknown option --frobnicate"), std::string::npos);
  EXPECT_EQ(status, 2);
}

TEST(MorbCommandLine, BadSettingsNameFileLineAndKey) {
  test::TempDir station;
  station.write("morb.toml", "[banner]\norganisation = \"Ocean\"\n\n[clock]\nmood = \"virtual\"\n");
  int status = -1;
  std::string out = run_capture("cd " + station.path() + " && " + kMorb + " 4 </dev/null", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("morb.toml:5: clock.mood: unknown key"), std::string::npos) << out;
  station.write("broken.toml", "[ports\n");
  out = run_capture("cd " + station.path() + " && " + kMorb + " --settings broken.toml 4 </dev/null", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("broken.toml:1: ports: a section header is written [name]"), std::string::npos) << out;
  station.write("unquoted.toml", "[ports]\n\"0x3F8\" = /dev/ttyS0\n");
  out = run_capture("cd " + station.path() + " && " + kMorb + " --settings unquoted.toml 4 </dev/null", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("unquoted.toml:2: ports.0x3F8: a path or a name must be in quotes"), std::string::npos) << out;
  out = run_capture("cd " + station.path() + " && " + kMorb + " --settings none.toml 4 </dev/null", status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("morb: " + station.file("none.toml") + ": can not be read: No such file or directory"),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace morb
