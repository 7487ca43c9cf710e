// The Synergetics status-line parser over its fuzz seeds: each seed passes the
// fuzz entry's checks in the normal build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../fuzz/synergetics_status_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

TEST(SynergeticsStatusFuzzSeeds, EverySeedPassesTheChecks) {
  const fs::path dir = fs::path(MORB_SOURCE_DIR) / "fuzz" / "corpus" / "synergetics_status";
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string b = bytes.str();
    EXPECT_EQ(fuzz::synergetics_status_check(reinterpret_cast<const uint8_t*>(b.data()), b.size()), "")
        << entry.path();
    ++seeds;
  }
  EXPECT_GE(seeds, 10);
}

TEST(SynergeticsStatusFuzzSeeds, TextPastTheLayoutIsNotRead) {
  EXPECT_TRUE(fuzz::run_status_line(7, " 480 400125 2545 300xyz").read);
  EXPECT_FALSE(fuzz::run_status_line(7, " 480 400125 2545 3xy").read);
  EXPECT_TRUE(fuzz::run_status_line(2, "1234ABCD 097 0 then 1O1").read);
}

}  // namespace
}  // namespace morb
