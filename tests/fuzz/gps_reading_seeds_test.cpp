// The GPS reading fuzz entry over its seed corpus (and cuts of each seed), so the
// normal test command covers what the libFuzzer target runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/gps_reading_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

TEST(GpsReadingFuzzSeeds, EverySeedKeepsTheReadingSound) {
  int seeds = 0;
  for (const auto& seed : fs::directory_iterator(fs::path(MORB_SOURCE_DIR) / "fuzz/corpus/gps_reading")) {
    std::ifstream in(seed.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t cut = 0; cut <= bytes.size(); cut += 7)
      ASSERT_TRUE(fuzz::gps_reading_fuzz_one(data, cut)) << seed.path() << " cut " << cut;
    ASSERT_TRUE(fuzz::gps_reading_fuzz_one(data, bytes.size())) << seed.path();
    ++seeds;
  }
  EXPECT_GE(seeds, 9);
}

}  // namespace
}  // namespace morb
