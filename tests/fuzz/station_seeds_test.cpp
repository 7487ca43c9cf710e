// The fuzz entries of the station's files and of the Synergetics replies over
// their seed corpora and every cut of each seed, so the normal test command
// covers what the libFuzzer targets run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../../fuzz/station_fuzz_entry.hpp"
#include "../../fuzz/synergetics_reply_fuzz_entry.hpp"

namespace morb {
namespace {

namespace fs = std::filesystem;

using Entry = bool (*)(const uint8_t*, size_t);

std::string seed(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

fs::path corpus(const char* name) { return fs::path(MORB_SOURCE_DIR) / "fuzz" / "corpus" / name; }

struct Target {
  const char* name;
  Entry entry;
};
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class StationFuzzSeeds : public ::testing::TestWithParam<Target> {};

TEST_P(StationFuzzSeeds, EverySeedAndCutKeepsTheProperties) {
  int seeds = 0;
  for (const auto& file : fs::directory_iterator(corpus(GetParam().name))) {
    const std::string bytes = seed(file.path());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
      ASSERT_TRUE(GetParam().entry(data, cut)) << file.path() << " cut " << cut;
    ++seeds;
  }
  EXPECT_GE(seeds, 3);
}

INSTANTIATE_TEST_SUITE_P(Readers, StationFuzzSeeds,
                         ::testing::Values(Target{"cfsys", fuzz::cfsys_fuzz_one}, Target{"cfgoes", fuzz::cfgoes_fuzz_one},
                                           Target{"cfgps", fuzz::cfgps_fuzz_one}, Target{"xbtmet", fuzz::xbtmet_fuzz_one},
                                           Target{"install_cfg", fuzz::install_cfg_fuzz_one},
                                           Target{"tesac_dat", fuzz::tesac_dat_fuzz_one},
                                           Target{"morb_toml", fuzz::morb_toml_fuzz_one},
                                           Target{"clock_state", fuzz::clock_state_fuzz_one},
                                           Target{"transmission_log", fuzz::transmission_log_fuzz_one},
                                           Target{"synergetics_reply", fuzz::synergetics_reply_fuzz_one}),
                         [](const auto& info) { return std::string(info.param.name); });

// The seeds reach what each reader does with a sound file, not only refusals.
TEST(StationFuzzSeedsReach, SoundSeedsAreReadAsSuch) {
  {
    const std::string b = seed(corpus("cfgoes") / "sample_sutron");
    fuzz::FuzzStation::put("CFGOES.CFG", b);
    fuzz::StationMorb s;
    int16_t status = 7;
    status = value_of(read_goes_config(s.m.files, s.m.goes));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.m.goes.model, kModelSutron);
  }
  {
    fuzz::FuzzStation::put("xbtmet.cfg", seed(corpus("xbtmet") / "sample"));
    fuzz::StationMorb s;
    int16_t status = 7;
    status = value_of(read_xbtmet_config(s.m));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s.m.xbtmet.data_dir.substr(0, 9), "C:\\DATA\\ ");
  }
  // Every kind the decoder tells apart, and a refusal, as the file reader reads them.
  std::set<int32_t> kinds;
  for (const auto& file : fs::directory_iterator(corpus("tesac_dat"))) {
    fuzz::FuzzStation::put("TESAC.DAT", seed(file.path()));
    fuzz::StationMorb s;
    int16_t status = 7;
    status = value_of(read_coded_message(s.m, "TESAC.DAT"));
    EXPECT_EQ(status, s.m.report.message_type() == 0 ? -1 : 0) << file.path();
    kinds.insert(s.m.report.message_type());
  }
  EXPECT_EQ(kinds, (std::set<int32_t>{0, kMessageTypeBathy, kMessageTypeTesac, kMessageTypeCurrentProfile,
                                      kMessageTypeNnxx}));
  std::string error;
  fuzz::FuzzStation::put("morb.toml", seed(corpus("morb_toml") / "every_section"));
  EXPECT_TRUE(load_settings(fuzz::FuzzStation::dir() + "/morb.toml", error)) << error;
  fuzz::FuzzStation::put("morb-clock.state", seed(corpus("clock_state") / "as_written"));
  VirtualClock clock(fuzz::FuzzStation::dir() + "/morb-clock.state");
  EXPECT_EQ(clock.load_error(), "");
  EXPECT_EQ(clock.offset_us(), -7250000);
}

TEST(StationFuzzSeedsReach, TheDialogueSeedsSucceed) {
  for (const char* name : {"select_bathy_in_run_mode", "press_escape_then_run", "power_on"}) {
    const std::string b = seed(corpus("synergetics_reply") / name);
    const fuzz::ReplyOutcome o = fuzz::run_synergetics_dialogue(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_EQ(o.port_open, o.dialogue == 0) << name;
  }
  const std::string b = seed(corpus("synergetics_reply") / "select_met_in_setup_mode");
  const fuzz::ReplyOutcome o = fuzz::run_synergetics_dialogue(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.transmitter_state, kTransmitterNotEnabled);
}

}  // namespace
}  // namespace morb
