// The program in a real terminal, printing to a queue of a private print server
// (cupsd on its own socket): the session's status listing, sent to the printer,
// arrives as one job, byte for byte what the screen shows, in printer line ends;
// a queue or server that is not ready gives the notice, no job and no page
// feed, in bounded time; the trace of "morb 4 PRN" is one job at the end of the
// run. The print system is loaded only once the queue is used.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "goes/goes_config.hpp"
#include "program/startup.hpp"
#include "goes/goes_sim_process.hpp"
#include "support/cups_server.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"
#include "support/shell_command.hpp"
#include "support/tmux_session.hpp"

namespace morb {
namespace {

const std::string kMorb = MORB_BINARY_DIR "/morb";
const std::string kQueue = "deck";
const std::string kPrinterQuestion = "Do you want this listing to the printer(Y/N)>";
const std::string kNotReady = "Printer is not ready.";
const std::string kAnyKey = "Hit any key to continue>";

constexpr int kPrinterPresentWord = 8;
constexpr int kGoesEnabledWord = 9;

// A station with a printer, whose Sutron transmitter (port 0) is the simulator's
// terminal and whose printer is the queue of the given print server.
struct PrintingStation {
  PrintingStation(const std::string& tty, const std::string& queue) {
    test::Rig rig;
    rig.morb.system.word(kPrinterPresentWord) = 1;
    rig.morb.system.word(kGoesEnabledWord) = 1;
    dir.write("CFSYS.CFG", encode_system_config(rig.morb));
    GoesConfig g;
    test::sample_sutron_link(g);
    g.transmitter_state = kTransmitterEnabled;
    // The simulator's buffer sizes: the listing ends without a warning on the screen.
    g.bathy_physical_buffer_size = 500;
    g.met_physical_buffer_size = 426;
    const auto bytes = encode_goes_config(g);
    dir.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
    dir.write("CFGPS.CFG", std::string(40, '\0'));
    dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + tty + "\"\n[clock]\nmode = \"virtual\"\n[printer]\nqueue = \"" +
                               queue + "\"\n");
  }
  // "morb <tail>" as a client of server; what it says on stderr goes to a file.
  std::string command(const std::string& server, const std::string& tail) const {
    return "env CUPS_SERVER=" + test::shell_quote(server) + " " + kMorb + " " + tail + " 2>" +
           test::shell_quote(dir.file("stderr.txt"));
  }
  std::string stderr_text() const { return dir.read("stderr.txt"); }
  test::TempDir dir;
};

// The interactive session up to the printer question: the clock kept, the
// status wanted.
void session_to_printer_question(test::TmuxSession& t) {
  ASSERT_TRUE(t.wait_for("Enter new date (mm-dd-yy): ")) << t.screen();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Enter new time: ")) << t.screen();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Do you want to check SUTRON transmitter status(Y/N)>")) << t.screen();
  t.send("Y", true);
  t.send("Enter");
  ASSERT_TRUE(t.wait_for(kPrinterQuestion, 30000)) << t.screen();
}

void answer(test::TmuxSession& t, const char* yes_or_no) {
  t.send(yes_or_no, true);
  t.send("Enter");
}

// After the listing: no set-up, and the program ends in order.
void end_session(test::TmuxSession& t) {
  ASSERT_TRUE(t.wait_for("Do you want to continue initialization(Y/N)>", 30000)) << t.screen();
  answer(t, "N");
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
}

// The memory map of the program the terminal's shell runs.
std::string maps_of_program(test::TmuxSession& t) {
  std::ifstream maps("/proc/" + std::to_string(t.program_pid("morb")) + "/maps");
  std::stringstream ss;
  ss << maps.rdbuf();
  return ss.str();
}

// Whether the program has the print system loaded (the map must be the program's).
bool maps_libcups(const std::string& maps) {
  EXPECT_NE(maps.find(kMorb + "\n"), std::string::npos) << maps;
  return maps.find("libcups.so") != std::string::npos;
}

std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t next = text.find(end, at);
    if (next == std::string::npos) next = text.size();
    lines.push_back(text.substr(at, next - at));
    at = next + end.size();
  }
  return lines;
}

// The transmitter's clock is the host's: its time of day differs between runs.
std::string without_clock(std::string line) {
  return std::regex_replace(line, std::regex("^   \\d\\d:\\d\\d:\\d\\d  "), "   hh:mm:ss  ");
}

class PrinterQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    if (!server.problem().empty()) GTEST_SKIP() << "no print server for this test: " << server.problem();
    ASSERT_TRUE(server.add_queue(kQueue));
  }
  test::CupsServer server;
  test::GoesSim sim{{"--model", "sutron"}};
};

TEST_F(PrinterQueue, TheListingIsOneJobOfWhatTheScreenShows) {
  PrintingStation station(sim.tty(), kQueue);
  // The listing to the screen first, to compare with.
  std::vector<std::string> shown;
  {
    test::TmuxSession t(station.dir.path(), station.command(server.socket(), ""));
    session_to_printer_question(t);
    // Configured, not yet used: the print system is not loaded.
    EXPECT_FALSE(maps_libcups(maps_of_program(t)));
    answer(t, "N");
    ASSERT_TRUE(t.wait_for(kAnyKey, 30000)) << t.screen();
    EXPECT_FALSE(maps_libcups(maps_of_program(t)));
    shown = lines_of(t.screen(), "\n");
    t.send("x", true);
    end_session(t);
  }
  EXPECT_EQ(server.jobs_taken(kQueue), 0u);

  test::TmuxSession t(station.dir.path(), station.command(server.socket(), ""));
  session_to_printer_question(t);
  answer(t, "Y");
  ASSERT_TRUE(t.wait_for("Do you want to continue initialization(Y/N)>", 30000)) << t.screen();
  EXPECT_TRUE(maps_libcups(maps_of_program(t)));
  // Sent when the listing ends, not when the run does.
  ASSERT_TRUE(server.wait_printed(kQueue, 1, 10000));
  end_session(t);
  const std::vector<std::string> jobs = server.printed(kQueue);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(server.jobs_taken(kQueue), 1u);
  const std::string& job = jobs[0];
  // Lines end in CR LF; the listing ends with CR and a form feed.
  ASSERT_GE(job.size(), 4u);
  ASSERT_EQ(job.substr(job.size() - 4), "\r\n\r\f") << job;
  const std::vector<std::string> printed = lines_of(job.substr(0, job.size() - 4), "\r\n");
  for (const std::string& line : printed) EXPECT_EQ(line.find_first_of("\r\n\f"), std::string::npos) << line;
  EXPECT_NE(job.find("GOES SYSTEM STATUS"), std::string::npos) << job;

  // The same lines as on the screen, from the first to the one before the key prompt.
  auto first = std::find(shown.begin(), shown.end(), printed.front());
  ASSERT_NE(first, shown.end()) << job;
  auto prompt = std::find_if(first, shown.end(), [](const std::string& l) { return l.rfind(kAnyKey, 0) == 0; });
  std::vector<std::string> on_screen(first, prompt);
  std::vector<std::string> on_paper = printed;
  for (auto* lines : {&on_screen, &on_paper})
    for (std::string& l : *lines) l = without_clock(l);
  EXPECT_EQ(on_paper, on_screen);
  EXPECT_EQ(station.stderr_text(), "");
}

TEST_F(PrinterQueue, TheTraceToPrnIsOneJobAtTheEndOfTheRun) {
  PrintingStation station(sim.tty(), kQueue);
  test::TmuxSession t(station.dir.path(), station.command(server.socket(), "4 PRN"));
  ASSERT_TRUE(t.wait_for(kAnyKey, 30000)) << t.screen();
  // Nothing sent while the run goes on.
  EXPECT_EQ(server.jobs_taken(kQueue), 0u);
  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
  ASSERT_TRUE(server.wait_printed(kQueue, 1, 10000));
  const std::vector<std::string> jobs = server.printed(kQueue);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(server.jobs_taken(kQueue), 1u);
  // Every command the transmitter got, in order, each on its line with its
  // reply after it (the reply keeps the transmitter's own CR LF), and nothing
  // else: no page feed, as a trace is not a listing.
  const std::string& job = jobs[0];
  static const std::regex kExchange(" send string \\|([^|\r\n]*)\\|\r\n return\\d\\d \\|[^|]*\\|\r\n");
  std::string commands;
  size_t covered = 0;
  for (auto it = std::sregex_iterator(job.begin(), job.end(), kExchange); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(size_t(it->position()), covered) << job;
    covered = size_t(it->position() + it->length());
    commands += (*it)[1].str() + "\r";
  }
  EXPECT_EQ(covered, job.size()) << job;
  EXPECT_EQ(commands, sim.log()) << job;
  EXPECT_EQ(commands, "?\rG\rS2\rS1\r?\r");
  EXPECT_EQ(station.stderr_text(), "");
}

// A start without a queue printer in use never loads the print system.
TEST(PrintSystem, IsNotLoadedByTheVersionQuestion) {
  const std::string loads = test::command_output("LD_DEBUG=files " + kMorb + " --version 2>&1 >/dev/null");
  ASSERT_NE(loads.find("file=libfmt"), std::string::npos) << loads;  // the loader's report is there
  EXPECT_EQ(loads.find("libcups"), std::string::npos) << loads;
}

// What makes the queue not ready, done to the running server; and the reason
// given on stderr when the program ends ({} stands for the server's socket).
struct NotReadyCase {
  const char* name;
  const char* queue;
  void (*make)(test::CupsServer&);
  const char* reason;
};

void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.name; }

class PrinterNotReady : public PrinterQueue, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(PrinterNotReady, GivesTheNoticeAndNoJobInBoundedTime) {
  const NotReadyCase& c = GetParam();
  PrintingStation station(sim.tty(), c.queue);
  c.make(server);
  test::TmuxSession t(station.dir.path(), station.command(server.socket(), ""));
  session_to_printer_question(t);
  t.send("Y", true);
  const auto asked = std::chrono::steady_clock::now();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for(kNotReady + " " + kAnyKey, 15000)) << t.screen();
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
  // A silent server is given up after its time limit, a few seconds.
  EXPECT_LT(waited, 8000) << c.name;
  t.send("x", true);
  end_session(t);
  std::string reason = c.reason;
  if (size_t at = reason.find("{}"); at != std::string::npos) reason.replace(at, 2, server.socket());
  EXPECT_EQ(station.stderr_text(), "morb: printer queue " + std::string(c.queue) + ": " + reason + "\n");
  server.thaw();
  EXPECT_TRUE(server.printed(kQueue).empty());
  if (std::string(c.name) != "server_not_running") {
    EXPECT_EQ(server.jobs_taken(kQueue), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterNotReady,
    ::testing::Values(
        NotReadyCase{"queue_stopped", "deck", [](test::CupsServer& s) { ASSERT_TRUE(s.admin("cupsdisable deck")); },
                     "the queue is stopped (cupsenable starts it)"},
        NotReadyCase{"queue_rejecting", "deck", [](test::CupsServer& s) { ASSERT_TRUE(s.admin("cupsreject deck")); },
                     "the queue rejects jobs (cupsaccept lets them in)"},
        NotReadyCase{"queue_missing", "bridge", [](test::CupsServer&) {},
                     "the print server at {} has no such queue"},
        NotReadyCase{"server_not_running", "deck", [](test::CupsServer& s) { s.stop(); },
                     "the print server at {} can not be reached"},
        NotReadyCase{"server_not_answering", "deck", [](test::CupsServer& s) { s.freeze(); },
                     "no answer from the print server at {}"}),
    [](const ::testing::TestParamInfo<NotReadyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morb
