// The receiver card (kind 1) read from a character device in real time: every
// character arrives, and the reading wakes up only a few times a second.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "devices/pty_pair.hpp"
#include "goes/goes_sim_process.hpp"
#include "gps/gps_test_rig.hpp"
#include "gps/receiver_card.hpp"

namespace morb {
namespace {

// Voluntary context switches of the calling thread: each is one wake-up after
// the thread waited.
int64_t switches_of_this_thread() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw;
}

int64_t cpu_us_of_this_thread() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

TEST(GpsCardRate, EveryCharacterWithFewWakeUps) {
  const struct {
    int rate;           // bit/s, 10 bits a character
    double cpu_share;   // at most, of one core
  } cases[] = {{4800, 0.005}, {115200, 0.01}};
  for (const auto& c : cases) {
    PtyPair pair;
    std::string error;
    ASSERT_TRUE(pair.open(error)) << error;
    test::RealTimeRig rig(pair.slave_path());
    Morb& m = rig.morb;
    m.settings.ports[test::kSampleCardBase] = pair.slave_path();
    test::sample_gps_link(m.gps, 1, "Card");

    // Numbered sentences of 72 characters and CR LF for 2 s, written in pieces
    // of 5 ms at the line's rate.
    const int per_second = c.rate / 10;
    const int sentences = 2 * per_second / 74;
    std::string all;
    for (int k = 0; k < sentences; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, "$GPTXT,01,01,02,sentence %06d of a fast receiver card, in order*00\r\n", k);
      all += line;
    }
    std::atomic<bool> written{false};
    std::thread far_end([&] {
      const auto start = std::chrono::steady_clock::now();
      const size_t piece = size_t(per_second / 200);
      for (size_t at = 0, n = 0; at < all.size(); at += piece, ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(5000 * n));
        pair.write(std::string_view(all).substr(at, piece));
      }
      written = true;
    });

    GpsLink link = gps_link_of(m);
    std::vector<std::string> lines;
    const int64_t switches = switches_of_this_thread();
    const int64_t cpu_us = cpu_us_of_this_thread();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      std::string line(82, ' ');
      int16_t count = 0;
      count = card_read_line(link, std::span<char>(line.data(), line.size()));
      if (count <= kLineTimeout) break;
      lines.push_back(line.substr(0, size_t(count > 0 ? count : -count)));
    }
    // The time-out that ends the reading is not part of the reading.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 1.0;
    const int64_t woken = switches_of_this_thread() - switches;
    const double cpu_share = double(cpu_us_of_this_thread() - cpu_us) / 1e6 / (seconds + 1.0);
    far_end.join();
    ASSERT_TRUE(written);

    ASSERT_EQ(lines.size(), size_t(sentences)) << c.rate;
    for (int k = 0; k < sentences; ++k) {
      char want[96];
      std::snprintf(want, sizeof want, "$GPTXT,01,01,02,sentence %06d of a fast receiver card, in order*00", k);
      ASSERT_EQ(lines[size_t(k)], want) << c.rate << " " << k;
    }
    const double wake_ups = double(woken) / seconds;
    std::printf("[ card     ] %6d bit/s: %d sentences in %.2f s, %lld wake-ups, %.1f a second, %.3f%% of a core\n",
                c.rate, sentences, seconds, static_cast<long long>(woken), wake_ups, cpu_share * 100);
    EXPECT_LT(wake_ups, 50.0) << c.rate;
    EXPECT_LT(cpu_share, c.cpu_share) << c.rate;
  }
}

}  // namespace
}  // namespace morb
