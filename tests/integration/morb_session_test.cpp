// "morb" with no work selector in a real terminal against the transmitter
// simulator: the clock entry by hand, the status question, the set-up editor
// behind Shift-F8, CFGOES.CFG saved, and the Sutron initialisation on the line.
#include <gtest/gtest.h>

#include <string>

#include "goes/goes_config.hpp"
#include "program/startup.hpp"
#include "goes/goes_sim_process.hpp"
#include "support/fakes.hpp"
#include "support/goes_samples.hpp"
#include "support/tmux_session.hpp"

namespace morb {
namespace {

const std::string kMorb = MORB_BINARY_DIR "/morb";

// A Sutron on the simulator's terminal, both slots off, no GPS receiver, the
// transmitter enabled in CFSYS.CFG and the clock the program's own.
void write_session_station(const test::TempDir& dir, const std::string& tty) {
  test::Rig rig;
  rig.morb.system.word(6) = 1000;  // message_delay_ms
  rig.morb.system.word(9) = 1;     // goes_enabled
  rig.morb.system.word(24) = 2;    // display type: colour
  dir.write("CFSYS.CFG", encode_system_config(rig.morb));
  GoesConfig g;
  test::sample_sutron_link(g);
  g.transmitter_state = kTransmitterEnabled;
  g.bathy().id = "1234ABCD";
  g.bathy().channel = 95;
  g.met().id = "5678EF01";
  g.met().channel = 97;
  const auto bytes = encode_goes_config(g);
  dir.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
  dir.write("CFGPS.CFG", std::string(40, '\0'));
  dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + tty + "\"\n[clock]\nmode = \"virtual\"\n");
}

TEST(MorbSession, EditTheSlotsSaveThemAndInitialiseTheSutron) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron"});
  ASSERT_FALSE(sim.tty().empty());
  test::TempDir dir;
  write_session_station(dir, sim.tty());
  test::TmuxSession t(dir.path(), kMorb);

  ASSERT_TRUE(t.wait_for("Enter new date (mm-dd-yy): ")) << t.screen();
  EXPECT_NE(t.screen().find("Enter date and time in GMT time."), std::string::npos);
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Enter new time: ")) << t.screen();
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Do you want to check SUTRON transmitter status(Y/N)>")) << t.screen();
  t.send("N", true);
  t.send("Enter");
  ASSERT_TRUE(t.wait_for("Do you want to continue initialization(Y/N)>")) << t.screen();
  EXPECT_NE(t.screen().find("      BATHY   1234ABCD      095       00:00:00   00:00:00    500      0(off)"),
            std::string::npos)
      << t.screen();

  t.send("S-F8");
  ASSERT_TRUE(t.wait_for("Enter Bathy ID")) << t.screen();
  // BATHY: a new ID, the channel kept, every 3 hours from 00:10:00, on.
  for (const char* entry : {"12ab34cd", "", "03:00", "00:10:00", "1", "", "", "", ""}) {
    if (*entry) t.send(entry, true);
    t.send("Enter");
  }
  ASSERT_TRUE(t.wait_for("Hit any key to continue>")) << t.screen();
  t.send("x", true);
  ASSERT_TRUE(t.wait_for("If setting have been changed, update the *.cfg files on the install disk."))
      << t.screen();
  t.send("x", true);
  ASSERT_TRUE(t.wait_for("      BATHY   12AB34CD      095       03:00:00   00:10:00    500      1(on)"))
      << t.screen();

  const std::string saved = dir.read("CFGOES.CFG");
  ASSERT_EQ(saved.size(), kGoesConfigFileSize);
  GoesConfig g;
  decode_goes_config(reinterpret_cast<const uint8_t*>(saved.data()), g);
  EXPECT_EQ(g.bathy().id, "12AB34CD");
  EXPECT_EQ(g.bathy().interval, 30000);
  EXPECT_EQ(g.bathy().time, 1000);
  EXPECT_EQ(g.bathy().enabled, 1);

  t.send("Y", true);
  t.send("Enter");
  // After the initialisation the driver shows the status listing and waits.
  ASSERT_TRUE(t.wait_for("GOES SYSTEM STATUS", 60000)) << t.screen();
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 30000)) << t.screen();
  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
  const std::string log = sim.log();
  EXPECT_NE(log.find("E0\r"), std::string::npos) << log;
  EXPECT_NE(log.find("S112AB34CD"), std::string::npos) << log;
  EXPECT_NE(log.find("E1\r"), std::string::npos) << log;
}

}  // namespace
}  // namespace morb
