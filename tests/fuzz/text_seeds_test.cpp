// The report decoder's and morb.toml's text fuzz entries over their seed
// corpora and every cut of each seed, so the normal test command covers what
// the libFuzzer targets run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../fuzz/report_decoder_fuzz_entry.hpp"
#include "../../fuzz/settings_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

using Entry = bool (*)(const uint8_t*, size_t);

TEST(TextFuzzSeeds, EverySeedAndCutKeepsTheProperties) {
  const std::pair<const char*, Entry> targets[] = {{"report_decoder", fuzz::report_decoder_fuzz_one},
                                                   {"settings_text", fuzz::settings_text_fuzz_one},
                                                   {"settings_edit", fuzz::settings_edit_fuzz_one}};
  for (const auto& [name, entry] : targets) {
    int seeds = 0;
    for (const auto& file : fs::directory_iterator(fs::path(MORB_SOURCE_DIR) / "fuzz" / "corpus" / name)) {
      std::ifstream in(file.path(), std::ios::binary);
      std::ostringstream out;
      out << in.rdbuf();
      const std::string bytes = out.str();
      for (size_t cut = 0; cut <= bytes.size(); ++cut)
        ASSERT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), cut)) << file.path() << " cut " << cut;
      ++seeds;
    }
    EXPECT_GE(seeds, 3) << name;
  }
}

}  // namespace
}  // namespace morb
