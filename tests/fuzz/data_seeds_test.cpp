// The data-file fuzz entries over their seed corpora, so the normal test command
// covers what the libFuzzer targets run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../fuzz/data_fuzz_entry.hpp"
#include "../../fuzz/ship_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

using Entry = bool (*)(const uint8_t*, size_t);

TEST(DataFuzzSeeds, EverySeedKeepsTheFormatProperties) {
  const std::pair<const char*, Entry> targets[] = {{"drop_file", fuzz::drop_file_fuzz_one},
                                                   {"probe_dir", fuzz::probe_dir_fuzz_one},
                                                   {"bufrs", fuzz::bufrs_fuzz_one},
                                                   {"met_dat", fuzz::met_dat_fuzz_one},
                                                   {"ship_check", fuzz::ship_check_fuzz_one}};
  for (const auto& [name, entry] : targets) {
    const fs::path dir = fs::path(MORB_SOURCE_DIR) / "fuzz" / "corpus" / name;
    int seeds = 0;
    for (const auto& file : fs::directory_iterator(dir)) {
      std::ifstream in(file.path(), std::ios::binary);
      std::ostringstream out;
      out << in.rdbuf();
      const std::string bytes = out.str();
      EXPECT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << file.path();
      // Every cut of a seed too: truncation at any byte.
      for (size_t cut = 0; cut < bytes.size(); ++cut)
        ASSERT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), cut)) << file.path() << " cut " << cut;
      ++seeds;
    }
    EXPECT_GE(seeds, 3) << name;
  }
}

}  // namespace
}  // namespace morb
