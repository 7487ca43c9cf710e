// The NMEA reader's fuzz entry over its seed corpus (and every cut of each seed),
// so the normal test command covers what the libFuzzer target runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/nmea_sentence_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

TEST(NmeaSentenceFuzzSeeds, EverySeedKeepsTheReaderSound) {
  int seeds = 0;
  for (const auto& seed : fs::directory_iterator(fs::path(MORB_SOURCE_DIR) / "fuzz/corpus/nmea_sentence")) {
    std::ifstream in(seed.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
      EXPECT_EQ(fuzz::nmea_sentence_check(data, cut), "") << seed.path() << " cut " << cut;
    ++seeds;
  }
  EXPECT_GE(seeds, 20);
}

}  // namespace
}  // namespace morb
