// The coded-message fuzz entry over its seed corpus and every cut of each seed,
// so the normal test command covers what the libFuzzer target runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../../fuzz/coded_message_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

TEST(CodedMessageFuzzSeeds, EverySeedAndCutKeepsTheProperties) {
  const fs::path dir = fs::path(MORB_SOURCE_DIR) / "fuzz" / "corpus" / "coded_message";
  std::set<int32_t> kinds;
  for (const auto& file : fs::directory_iterator(dir)) {
    std::ifstream in(file.path(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    const std::string bytes = out.str();
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_TRUE(fuzz::coded_message_fuzz_one(reinterpret_cast<const uint8_t*>(bytes.data()), cut))
          << file.path() << " cut " << cut;
    std::string text = bytes;
    text.resize(600, ' ');
    kinds.insert(decode_coded_text(text, 126, ReportValues{}).report.message_type());
  }
  // The seeds reach every kind the decoder tells apart, and a refusal.
  EXPECT_EQ(kinds, (std::set<int32_t>{0, kMessageTypeBathy, kMessageTypeTesac, kMessageTypeCurrentProfile,
                                      kMessageTypeNnxx}));
}

}  // namespace
}  // namespace morb
