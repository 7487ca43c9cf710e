// "morb 1" in a real terminal against the Sutron simulator: the last MET.DAT
// record goes to the transmitter's MET buffer and is stamped as sent in place.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "goes/goes_config.hpp"
#include "program/startup.hpp"
#include "goes/goes_sim_process.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"
#include "support/tmux_session.hpp"

namespace morb {
namespace {

constexpr int kMessageDelayWord = 6;
constexpr int kGoesEnabledWord = 9;
constexpr int kSentMarkWord = 23;

std::string met_record(const std::string& date_time12, const std::string& call7) {
  return date_time12 + call7 + "31234" "99123" "51234" "41598" "31012" "00///" "10123" "21001" "40123" "52010"
         "70222" "81234" "22214" "01234" "20101" "31212" "40101" "50202" "61234" "81111" "12345" "XYZ" "  "
         "  1 22333-12";
}

// A station whose transmitter port is the simulator's terminal, with two MET.DAT
// records, the last one unsent.
struct ShipStation {
  explicit ShipStation(const std::string& tty) {
    {
      test::Rig rig;
      Morb& m = rig.morb;
      m.system.word(kMessageDelayWord) = 100;  // the report run's pauses, short
      m.system.word(kGoesEnabledWord) = 1;
      m.system.word(kSentMarkWord) = 7;
      dir.write("CFSYS.CFG", encode_system_config(m));
      GoesConfig g;
      test::sample_sutron_link(g);
      g.transmitter_state = kTransmitterEnabled;
      g.bathy_physical_buffer_size = kBathyUsableSize;
      g.met_physical_buffer_size = kMetUsableSize;
      const auto bytes = encode_goes_config(g);
      dir.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
    }
    dir.write("CFGPS.CFG", std::string(40, '\0'));  // no GPS receiver
    dir.write("xbtmet.cfg", "C:\\DATA\\\r\n\r\n\r\n\r\n");
    dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + tty + "\"\n[drives]\nC = \"" + dir.path() +
                               "\"\n[clock]\nmode = \"virtual\"\n");
    std::filesystem::create_directories(dir.file("DATA"));
    dir.write("DATA/MET.DAT", earlier + "\r\n" + last + "\r\n");
  }
  test::TempDir dir;
  const std::string earlier = met_record("261231120005", "ABCD   ");
  const std::string last = met_record("2612311400  ", "ABCD   ");
};

TEST(MorbShip, SelectorOneLoadsAndStampsTheLastRecord) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron"});
  ASSERT_FALSE(sim.tty().empty());
  ShipStation station(sim.tty());
  test::TempDir& dir = station.dir;
  const std::string& earlier = station.earlier;
  const std::string& last = station.last;

  test::TmuxSession t(dir.path(), MORB_BINARY_DIR "/morb 1");
  // The room check counts the report's own 133 characters (into an empty buffer:
  // no joining blank).
  ASSERT_TRUE(t.wait_for("Buffer space needed is: 133   Available is: 426", 30000)) << t.screen();
  EXPECT_EQ(t.wait_exit(30000), 0) << t.screen();
  EXPECT_NE(sim.log().find("L2BBXX ABCD 31234 99123 51234 41598 31012 10123 21001 40123 52010 70222 81234 "
                           "22214 01234 20101 31212 40101 50202 61234 81111 ICE 12345\r"),
            std::string::npos)
      << sim.log();

  const std::string file = dir.read("DATA/MET.DAT");
  ASSERT_EQ(file.size(), 2 * (141 + 2));
  EXPECT_EQ(file.substr(0, 143), earlier + "\r\n");
  const std::string stamped = file.substr(143);
  std::time_t now = std::time(nullptr);
  std::tm today{};
  gmtime_r(&now, &today);
  char ymd[32];
  std::snprintf(ymd, sizeof ymd, "%02d%02d%02d", today.tm_year % 100, today.tm_mon + 1, today.tm_mday);
  EXPECT_EQ(stamped.substr(0, 6), ymd);
  EXPECT_NE(stamped.substr(10, 2), "  ");
  EXPECT_EQ(stamped.substr(12, 115), last.substr(12, 115));
  EXPECT_EQ(stamped.substr(127), "07  1 22333-12\r\n");
}

// SIGTERM while the transmitter holds back its answer to the load: the run
// waits for the answer, stamps the record, logs the outcome, then ends with
// 128 + 15. The next run finds the record stamped and the log settled.
TEST(MorbShip, TerminationDuringTheLoadEndsAfterTheStamp) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron", "--load-answer-delay", "3000"});
  ASSERT_FALSE(sim.tty().empty());
  ShipStation station(sim.tty());
  test::TempDir& dir = station.dir;

  test::TmuxSession t(dir.path(), MORB_BINARY_DIR "/morb 1");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sim.log().find("L2BBXX") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(sim.log().find("L2BBXX"), std::string::npos) << t.screen();
  const int pid = t.program_pid("morb");
  ASSERT_GT(pid, 0);
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(t.wait_exit(30000), 128 + SIGTERM) << t.screen();
  // The answer came 3 s after the load; the run ended only after it.
  EXPECT_GE(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(2000));
  EXPECT_NE(dir.read("DATA/MET.DAT").substr(143 + 10, 2), "  ");  // stamped
  const std::string log = dir.read("morb-transmissions.log");
  const size_t intent = log.find(" record=MET.DAT:2612311400:ABCD result=intent ");
  const size_t sent = log.find(" record=MET.DAT:2612311400:ABCD result=sent ");
  ASSERT_NE(intent, std::string::npos) << log;
  ASSERT_NE(sent, std::string::npos) << log;
  EXPECT_LT(intent, sent);
}

}  // namespace
}  // namespace morb
