// The Sutron exchange fuzz entry over its seed corpus (and every cut of each
// seed), so the normal test command covers what the libFuzzer target runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/sutron_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

std::string seed_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SutronFuzzSeeds, EverySeedKeepsTheExchangeSound) {
  int seeds = 0;
  for (const auto& seed : fs::directory_iterator(fs::path(MORB_SOURCE_DIR) / "fuzz/corpus/sutron_exchange")) {
    const std::string bytes = seed_bytes(seed.path());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_TRUE(fuzz::sutron_exchange_fuzz_one(data, cut)) << seed.path() << " cut " << cut;
    ++seeds;
  }
  EXPECT_GE(seeds, 5);
}

}  // namespace
}  // namespace morb
