// The Sutron exchange fuzz entry over its seed corpus (and every cut of each
// seed), so the normal test command covers what the libFuzzer target runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../fuzz/sutron_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

TEST(SutronFuzzSeeds, EverySeedKeepsTheExchangeSound) {
  const fs::path dir = fs::path(MORB_SOURCE_DIR) / "fuzz" / "corpus" / "sutron_exchange";
  int seeds = 0;
  for (const auto& file : fs::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    const std::string bytes = out.str();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_TRUE(fuzz::sutron_exchange_fuzz_one(data, cut)) << file.path() << " cut " << cut;
    ++seeds;
  }
  EXPECT_GE(seeds, 5);
}

}  // namespace
}  // namespace morb
