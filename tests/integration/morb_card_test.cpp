// The whole program reading the receiver card (kind 1) in a real terminal while
// the card delivers a steady stream: what the reading costs the machine, screen
// and keyboard included, and that it ends in order when the card falls silent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "devices/clock.hpp"
#include "devices/pty_pair.hpp"
#include "goes/goes_config.hpp"
#include "goes/goes_sim_process.hpp"
#include "gps/gps_config.hpp"
#include "gps/gps_test_rig.hpp"
#include "program/startup.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"
#include "support/test_user.hpp"
#include "support/tmux_session.hpp"

namespace morb {
namespace {

const std::string kMorb = MORB_BINARY_DIR "/morb";

std::string with_checksum(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// RMC and ZDA of one moment a day behind the host: every attempt reads a time
// the plausibility rule refuses, so the quiet reading goes on for as long as the
// sentences come.
std::string sentence_pair(int64_t utc_s) {
  const std::time_t t = std::time_t(utc_s - 86400);
  std::tm u{};
  gmtime_r(&t, &u);
  char rmc[96], zda[64];
  std::snprintf(rmc, sizeof rmc, "GPRMC,%02d%02d%02d.00,A,4807.038,N,01131.000,E,0.0,0.0,%02d%02d%02d,,,A", u.tm_hour,
                u.tm_min, u.tm_sec, u.tm_mday, u.tm_mon + 1, u.tm_year % 100);
  std::snprintf(zda, sizeof zda, "GPZDA,%02d%02d%02d.00,%02d,%02d,%04d,00,00", u.tm_hour, u.tm_min, u.tm_sec, u.tm_mday,
                u.tm_mon + 1, u.tm_year + 1900);
  return with_checksum(rmc) + with_checksum(zda);
}

// Nanoseconds the process's main thread has run.
int64_t run_ns_of(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  int64_t ns = -1;
  in >> ns;
  return ns;
}

// The card's far end: sentence pairs at 115200 bit/s (10 bits a character),
// written in pieces of 5 ms, until the stream is destroyed.
class SentenceStream {
 public:
  explicit SentenceStream(PtyPair& card) : thread_([this, &card] { run(card); }) {}
  ~SentenceStream() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  static constexpr int kPerSecond = 11520;
  static constexpr size_t kPiece = kPerSecond / 200;
  void run(PtyPair& card) {
    const auto start = std::chrono::steady_clock::now();
    std::string pending;
    for (int n = 0; !stop_; ++n) {
      while (pending.size() < kPiece) pending += sentence_pair(SystemClock().utc_us() / 1000000);
      std::this_thread::sleep_until(start + std::chrono::microseconds(5000 * n));
      card.write(std::string_view(pending).substr(0, kPiece), 100);
      pending.erase(0, kPiece);
    }
  }
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(MorbCard, AStreamAtTheFastestRateCostsLittleAndTheRunEndsInOrder) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron"});
  PtyPair card;
  std::string error;
  ASSERT_TRUE(card.open(error)) << error;
  test::give_to_test_user(card.slave_path());

  test::TempDir dir;
  {
    test::Rig rig;
    Morb& m = rig.morb;
    m.system.word(9) = 1;   // goes_enabled
    m.system.word(10) = 1;  // gps_enabled
    m.system.word(24) = 2;  // colour display
    dir.write("CFSYS.CFG", encode_system_config(m));
  }
  GoesConfig goes;
  test::sample_sutron_link(goes);
  goes.transmitter_state = kTransmitterEnabled;
  const auto goes_bytes = encode_goes_config(goes);
  dir.write("CFGOES.CFG", std::string(goes_bytes.begin(), goes_bytes.end()));
  GpsConfig receiver;
  test::sample_gps_link(receiver, 1, "Card     RMC   ZDA");
  const auto gps_bytes = encode_gps_config(receiver);
  dir.write("CFGPS.CFG", std::string(gps_bytes.begin(), gps_bytes.end()));
  char base[8];
  std::snprintf(base, sizeof base, "0x%X", unsigned(test::kSampleCardBase));
  dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + sim.tty() + "\"\n\"" + base + "\" = \"" + card.slave_path() +
                             "\"\n[clock]\nmode = \"virtual\"\n");

  SentenceStream stream(card);
  test::TmuxSession t(dir.path(), kMorb + " 4");
  ASSERT_TRUE(t.wait_for("Getting GPS time and position from Card", 10000)) << t.screen();
  const int pid = t.program_pid("morb");
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int64_t ran_before = run_ns_of(pid);
  const auto measured_from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const int64_t ran_ns = run_ns_of(pid) - ran_before;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - measured_from).count();
  const std::string reading_screen = t.screen();
  stream.stop();

  const double share = double(ran_ns) / 1e9 / seconds;
  std::printf("[ card     ] morb reading 115200 bit/s of sentences: %.3f%% of a core\n", share * 100);
  // A painting of the screen and a look at the terminal for every character
  // received cost about 5 %.
  EXPECT_LT(share, 0.01) << reading_screen;
  // Still reading: each attempt's time was refused, none ended the reading.
  EXPECT_EQ(reading_screen.find("Hit any key"), std::string::npos) << reading_screen;

  // The card falls silent: the reading gives up and the status read follows.
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 30000)) << t.screen();
  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
}

}  // namespace
}  // namespace morb
