// "morb 4" in a real terminal against the transmitter simulator: the status
// listing on the screen, the bytes the transmitter received, and the
// configuration files written back; and "morb 2", a BATHY report loaded and its
// drop stamped as sent.
#include <gtest/gtest.h>

#include "devices/exit_status.hpp"

#include <chrono>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "goes/goes_config.hpp"
#include "program/startup.hpp"
#include "goes/goes_sim_process.hpp"
#include "reports/data_fixtures.hpp"
#include "gps/gps_config.hpp"
#include "gps/gps_test_rig.hpp"
#include "base/time_text.hpp"
#include "support/fakes.hpp"
#include "support/gps_logs.hpp"
#include "support/gpsd_process.hpp"
#include "support/sim_process.hpp"
#include "support/test_user.hpp"
#include "support/tmux_session.hpp"

namespace morb {
namespace {

const std::string kMorb = MORB_BINARY_DIR "/morb";

constexpr int kMessageDelayWord = 6;
constexpr int kGoesEnabledWord = 9;
constexpr int kReportModeWord = 11;

GoesConfig stored_goes(int16_t model) {
  GoesConfig g;
  g.port = 0;
  g.line_rate = 9600;
  g.parity = 4;
  g.stop_bits = 1;
  g.data_bits = 8;
  g.transmitter_state = kTransmitterEnabled;
  g.model = model;
  g.name = model == kModelSutron ? "SUTRON              " : "SYNERGETICS         ";
  // Intervals of 0: no transmit window can hold the run up.
  g.slots = {MessageSlot{"1234ABCD", 95, 1, 0, 1500, 1}, MessageSlot{"5678EF01", 97, 0, 0, 4500, 0}};
  g.transmitter_date = 261130;
  g.transmitter_time = 120000;
  g.bathy_buffer_space = 321;
  g.met_buffer_space = 123;
  g.battery = 118;
  g.forward_power = 40;
  g.reflected_power = 2;
  g.bathy_physical_buffer_size = 500;
  g.met_physical_buffer_size = 426;
  return g;
}

// A station directory whose transmitter port 0 is the simulator's terminal.
struct Station {
  Station(const std::string& tty, const GoesConfig& goes) {
    test::Rig rig;
    Morb& m = rig.morb;
    m.system.word(kMessageDelayWord) = 2000;
    m.system.word(kGoesEnabledWord) = 1;
    m.system.word(kReportModeWord) = 1;  // left set by an earlier run: cleared at the end
    m.system.word(24) = 2;               // display type: colour
    dir.write("CFSYS.CFG", encode_system_config(m));
    const auto bytes = encode_goes_config(goes);
    dir.write("CFGOES.CFG", std::string(bytes.begin(), bytes.end()));
    dir.write("CFGPS.CFG", std::string(40, '\0'));  // receiver kind 0: none
    dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + tty + "\"\n[clock]\nmode = \"virtual\"\n");
  }
  GoesConfig goes() const {
    GoesConfig g;
    const std::string bytes = dir.read("CFGOES.CFG");
    EXPECT_EQ(bytes.size(), kGoesConfigFileSize);
    if (bytes.size() == kGoesConfigFileSize) decode_goes_config(reinterpret_cast<const uint8_t*>(bytes.data()), g);
    return g;
  }
  ino_t inode(const std::string& name) const {
    struct stat st{};
    stat(dir.file(name).c_str(), &st);
    return st.st_ino;
  }
  test::TempDir dir;
};

// The screen from the first line that starts with text, trailing blank lines dropped.
std::string screen_from(const std::string& screen, const std::string& text) {
  size_t at = screen.find("\n" + text);
  std::string s = at == std::string::npos ? screen : screen.substr(at + 1);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string today_ymd() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char b[32];
  std::snprintf(b, sizeof b, "%02d/%02d/%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
  return b;
}

// The listing from its first line to the transmitter table's heads.
std::string listing_head(const std::string& name, const std::string& bathy_row, const std::string& met_row) {
  return " " + name + " transmitter software selected.  Getting complete status.\n"
         "\n"
         "                            GOES SYSTEM STATUS\n"
         "\n"
         " GOES enabled and running.\n"
         "\n"
         "             ID      Channel  Preamble/    Transmit   Transmit   Buffer Enabled\n"
         "                              Postamble    Interval     Time     Space\n" +
         bathy_row + "\n" + met_row +
         "\n"
         "\n"
         "     GOES      GOES    BATTERY   TRANSMITTER POWER    TRANSMITTER     LAST\n"
         "     TIME      DATE    VOLTAGE   FORWARD   REFLECTED  TEMPERATURE  ERROR CODE\n";
}

TEST(MorbListing, SutronStatusListingEndToEnd) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron", "--battery", "131", "--reflected", "7"});
  ASSERT_FALSE(sim.tty().empty());
  Station station(sim.tty(), stored_goes(kModelSutron));
  const ino_t cfsys_before = station.inode("CFSYS.CFG");
  test::TmuxSession t(station.dir.path(), kMorb + " 4");
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 30000)) << t.screen();
  const std::string screen = screen_from(t.screen(), " SUTRON transmitter");
  const std::string date = today_ymd();
  const std::string expected =
      listing_head("SUTRON", " BATHY   00000000      000       0         00:00:00   00:00:00    500    0(off)",
                   " MET     00000000      000       0         00:00:00   00:00:00    426    0(off)");
  ASSERT_EQ(screen.substr(0, expected.size()), expected) << t.screen();
  const std::string row = screen.substr(expected.size());
  // The transmitter's clock is the host's: only its form is known in advance.
  ASSERT_GE(row.size(), 72u) << row;
  EXPECT_EQ(row[5], ':');
  EXPECT_EQ(row[8], ':');
  EXPECT_EQ(row.substr(0, 3) + row.substr(11), "     " + date + "   13.1        45         7           0           0\nHit any key to continue>");

  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
  EXPECT_EQ(sim.log(), "?\rG\rS2\rS1\r?\r");

  GoesConfig expected_goes = stored_goes(kModelSutron);
  GoesConfig g = station.goes();
  for (GoesConfig* c : {&expected_goes}) {
    c->bathy().id = c->met().id = "00000000";
    c->bathy().channel = c->met().channel = 0;
    c->bathy().preamble = c->met().preamble = 0;
    c->bathy().time = c->met().time = 0;
    c->bathy().interval = c->met().interval = 0;
    c->bathy().enabled = c->met().enabled = 0;
    c->bathy_buffer_space = 500;
    c->met_buffer_space = 426;
    c->battery = 131;
    c->forward_power = 45;
    c->reflected_power = 7;
    c->transmitter_date = std::stoi(date.substr(0, 2) + date.substr(3, 2) + date.substr(6, 2));
    c->transmitter_time = g.transmitter_time;  // checked below
  }
  EXPECT_EQ(g, expected_goes);
  EXPECT_EQ(format_hms(g.transmitter_time), row.substr(3, 8));

  // CFSYS.CFG written anew, with report_mode cleared.
  EXPECT_NE(station.inode("CFSYS.CFG"), cfsys_before);
  const std::string cfsys = station.dir.read("CFSYS.CFG");
  ASSERT_EQ(cfsys.size(), 72u);
  EXPECT_EQ(cfsys[2 * kReportModeWord] & 0xFF, 0);
}

TEST(MorbListing, SynergeticsStatusListingEndToEnd) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "synergetics", "--error", "19", "--temperature", "31"});
  ASSERT_FALSE(sim.tty().empty());
  Station station(sim.tty(), stored_goes(kModelSynergetics));
  test::TmuxSession t(station.dir.path(), kMorb + " 4");
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 90000)) << t.screen();
  const std::string screen = screen_from(t.screen(), " SYNERGETICS transmitter");
  const std::string date = today_ymd();
  // The simulator's slots are not set up: IDs and channels of X, no times read
  // (the stored ones are shown).
  const std::string expected =
      listing_head("SYNERGETICS", " BATHY   XXXXXXXX      ***       0         00:00:00   00:15:00    500    0(off)",
                   " MET     XXXXXXXX      ***       0         00:00:00   00:45:00    426    0(off)");
  ASSERT_EQ(screen.substr(0, expected.size()), expected) << t.screen();
  const std::string row = screen.substr(expected.size());
  ASSERT_GE(row.size(), 72u) << row;
  EXPECT_EQ(row.substr(0, 3) + row.substr(11),
            "     " + date +
                "   12.5        45         3          31          19\n"
                "\n"
                " Last error code 19=Circular buffer fill error.\n"
                "\n"
                "Hit any key to continue>");
  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
  // Two mode queries (a bare carriage return each), then the status command.
  EXPECT_EQ(sim.log(), "\r\rl\r") << "simulator sent: " << ::testing::PrintToString(sim.sent()) << " events: " << ::testing::PrintToString(sim.events());

  const GoesConfig g = station.goes();
  GoesConfig expected_goes = stored_goes(kModelSynergetics);
  expected_goes.bathy().id = expected_goes.met().id = "XXXXXXXX";
  expected_goes.bathy().channel = expected_goes.met().channel = -1;
  expected_goes.bathy().preamble = expected_goes.met().preamble = 0;
  expected_goes.bathy().enabled = expected_goes.met().enabled = 0;
  expected_goes.bathy_buffer_space = 500;
  expected_goes.met_buffer_space = 426;
  expected_goes.battery = 125;
  expected_goes.temperature = 31;
  expected_goes.forward_power = 45;
  expected_goes.reflected_power = 3;
  expected_goes.last_error_code = 19;
  expected_goes.transmitter_date = std::stoi(date.substr(0, 2) + date.substr(3, 2) + date.substr(6, 2));
  expected_goes.transmitter_time = g.transmitter_time;
  EXPECT_EQ(g, expected_goes);
  EXPECT_EQ(format_hms(g.transmitter_time), row.substr(3, 8));
}

// How the listing ends when the Sutron gave no prompt.
const std::string kNoPromptListingEnd =
    " Sutron GOES failed to respond with valid prompt.\n"
    "\n"
    "\n"
    " Transmitter in mode=  status flag=-1\n"
    " You should re-initialize GOES immediately\n"
    "Hit any key to continue>";

// A transmitter port whose device is not there does not come right by restarting
// it: the listing says why at once.
TEST(MorbListing, AMissingTransmitterDeviceIsNamedAtOnce) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir gone;
  test::give_to_test_user(gone.path());  // so the program meets a missing device, not a closed directory
  const std::string missing = gone.file("ttyGOES");
  Station station(missing, stored_goes(kModelSutron));
  const auto start = std::chrono::steady_clock::now();
  test::TmuxSession t(station.dir.path(), kMorb + " 4");
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 45000)) << t.screen();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  const std::string screen = screen_from(t.screen(), " Serial device");
  EXPECT_EQ(screen,
            " Serial device " + missing + " does not exist\n" + kNoPromptListingEnd)
      << t.screen();
  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), exit_status::kTransmitterFailed) << t.screen();
}

// A report run's station against the Sutron simulator, with xbtmet.cfg naming
// the data directory DATA\.
struct ReportStation {
  ReportStation() : station(sim.tty(), stored_goes(kModelSutron)) {
    station.dir.write("xbtmet.cfg", "DATA\\\r\n\r\n\r\n\r\n");
    // The pauses of a report run (after the room check, after the closing
    // listing) shortened: the run shows the same, sooner.
    std::string cfsys = station.dir.read("CFSYS.CFG");
    cfsys[2 * kMessageDelayWord] = 100;
    cfsys[2 * kMessageDelayWord + 1] = 0;
    station.dir.write("CFSYS.CFG", cfsys);
  }
  test::GoesSim sim{{"--model", "sutron"}};
  Station station;
};

TEST(MorbReports, SutronBathyEndToEnd) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  ReportStation r;
  test::GoesSim& sim = r.sim;
  test::TempDir& dir = r.station.dir;
  std::string cfsys = dir.read("CFSYS.CFG");
  cfsys[2 * 23] = 7;  // sent_mark_code (word 23, after the leading word)
  dir.write("CFSYS.CFG", cfsys);
  dir.write("bufrs.cfg", test::bufrs_value(364, 23) + test::bufrs_value(9999, 0) + test::bufrs_text(0, "KAOU"));
  std::filesystem::create_directories(dir.file("DATA"));
  const std::string record = test::probe_line(5, 23, 99, 3, 7, 12, 34, 4150, "-12.508", " 145.250", 0);
  dir.write("DATA/PROBE.DIR", record + "\r\n");
  DropRecord drop = test::sample_record(5, 23, 4150, 150);
  drop.extended_values = {27, 15, -53, 12, 34, 1, 1, 98, 0, 1};
  dir.write("DATA/05990307.023", test::drop_file_bytes(drop, true));

  test::TmuxSession t(dir.path(), kMorb + " 2");
  EXPECT_EQ(t.wait_exit(60000), 0) << t.screen();
  const std::string load =
      "L1JJYY 07039 1234/ 31230 14515 12715 41053 88888 05298 01251 99901 00180 99904 60512 66666 14321 31234 KAOU\r";
  // The load, the free room read back that confirms it, then the final listing.
  EXPECT_EQ(sim.log(), "?\rG\rS2\rS1\r?\r" + load + "?\r" + "?\rG\rS2\rS1\r?\r");
  // Stamped as sent with the code of CFSYS.CFG, in place.
  EXPECT_EQ(dir.read("DATA/PROBE.DIR"), record.substr(0, 34) + "07" + record.substr(36) + "\r\n");
  // The listing after the load shows what the report took from the buffer.
  EXPECT_EQ(r.station.goes().bathy_buffer_space, 500 - int(load.size() - 3));
}

// gps_enabled, and a kind 2 receiver on port 1 (0x2F8) reading RMC and ZDA; the
// virtual clock.
void fit_gps_receiver(Station& station, const std::string& transmitter_tty, const std::string& gps_tty) {
  std::string cfsys = station.dir.read("CFSYS.CFG");
  cfsys[2 * 10] = 1;
  station.dir.write("CFSYS.CFG", cfsys);
  GpsConfig receiver;
  test::sample_gps_link(receiver, 2, "Receiver RMC   ZDA");
  receiver.gps_port = 1;
  const auto cfgps = encode_gps_config(receiver);
  station.dir.write("CFGPS.CFG", std::string(cfgps.begin(), cfgps.end()));
  station.dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + transmitter_tty + "\"\n\"0x2F8\" = \"" + gps_tty +
                                     "\"\n[clock]\nmode = \"virtual\"\n");
}

TEST(MorbListing, AFittedGpsReceiverSetsThePcClockBeforeTheStatusRead) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron"});
  test::SimProcess gps("gps-sim", {"--kind", "2", "--clock-offset", "77"});
  Station station(sim.tty(), stored_goes(kModelSutron));
  fit_gps_receiver(station, sim.tty(), gps.tty());
  test::TmuxSession t(station.dir.path(), kMorb + " 4");
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 30000)) << t.screen();
  // The virtual PC clock now runs with the receiver, 77 s ahead of the host; the
  // transmitter's clock (the host's) did not take it back.
  const long long offset_us = std::stoll(station.dir.read("morb-clock.state"));
  EXPECT_NEAR(double(offset_us) / 1e6, 77.0, 1.5);
  EXPECT_EQ(t.screen().find("Setting PC clock"), std::string::npos) << t.screen();
  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
}

// A receiver days ahead (gps-sim 200000 s on): the status read of the listing does
// not take it alone, and the run says why after its screen has ended, where an
// unattended run's operator looks.
TEST(MorbListing, AReceiverDaysAheadIsRefusedAndTheRunSaysWhyAfterItsScreen) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron"});
  test::SimProcess gps("gps-sim", {"--kind", "2", "--clock-offset", "200000"});
  Station station(sim.tty(), stored_goes(kModelSutron));
  fit_gps_receiver(station, sim.tty(), gps.tty());
  test::TmuxSession t(station.dir.path(), "sh -c '" + kMorb + " 4; echo \"ended $?\"; sleep 30'");
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 30000)) << t.screen();
  t.send("x", true);
  ASSERT_TRUE(t.wait_for("ended 0", 10000)) << t.screen();
  const std::string after = t.screen();
  EXPECT_NE(after.find("PC clock not set: a step ahead of more than 1 day is not taken unasked."),
            std::string::npos)
      << after;
  // About 200000 s (the station's PC time is its own, a while off the host's).
  const size_t at = after.find("difference ");
  ASSERT_NE(at, std::string::npos) << after;
  const long difference_s = std::stol(after.substr(at + 11));
  EXPECT_GT(difference_s, 150000) << after;
  EXPECT_LT(difference_s, 250000) << after;
  // Never set: the virtual clock keeps no offset (or none beyond the transmitter's, the host's).
  if (station.dir.exists("morb-clock.state")) {
    EXPECT_LT(std::llabs(std::stoll(station.dir.read("morb-clock.state"))), 3000000);
  }
}

// The same with gpsd as the source: a real gpsd reads a real receiver's log (a
// chart plotter, 2018-08-20 from 09:47:36 UTC) and morb takes the time from it.
TEST(MorbListing, GpsdAsTheSourceSetsThePcClockBeforeTheStatusRead) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::GoesSim sim({"--model", "sutron"});
  test::SimProcess gps("gps-sim", {"--replay", test::gps_log("bundg_zeus_9.log").string()});
  test::GpsdProcess gpsd(gps.tty());
  if (!gpsd.running()) GTEST_SKIP() << "no gpsd to test against: " << gpsd.why();
  Station station(sim.tty(), stored_goes(kModelSutron));
  std::string cfsys = station.dir.read("CFSYS.CFG");
  cfsys[2 * 10] = 1;  // gps_enabled
  station.dir.write("CFSYS.CFG", cfsys);
  GpsConfig receiver;
  test::sample_gps_link(receiver, 2, "Plotter  RMC   ZDA");
  receiver.gps_port = 1;  // its port is not opened: gpsd owns the receiver
  const auto cfgps = encode_gps_config(receiver);
  station.dir.write("CFGPS.CFG", std::string(cfgps.begin(), cfgps.end()));
  station.dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + sim.tty() +
                                     "\"\n\"0x2F8\" = \"/nonexistent/gps\"\n[clock]\nmode = \"virtual\"\n"
                                     "[gps]\nsource = \"gpsd\"\nport = " + std::to_string(gpsd.port()) +
                                     "\nearliest_date = 2018-01-01\n");
  // The virtual PC clock a minute behind the log.
  constexpr int64_t kLogStartS = 1534758456;
  const int64_t host_us = SystemClock().utc_us();
  station.dir.write("morb-clock.state", std::to_string((kLogStartS - 60) * 1000000 - host_us) + "\n");
  test::TmuxSession t(station.dir.path(), kMorb + " 4");
  ASSERT_TRUE(t.wait_for("Hit any key to continue>", 30000)) << t.screen();
  const long long offset_us = std::stoll(station.dir.read("morb-clock.state"));
  const double pc_s = double(host_us + offset_us) / 1e6;
  EXPECT_GE(pc_s, double(kLogStartS));
  EXPECT_LE(pc_s, double(kLogStartS + 30));
  EXPECT_EQ(t.screen().find("Setting PC clock"), std::string::npos) << t.screen();
  t.send("x", true);
  EXPECT_EQ(t.wait_exit(10000), 0) << t.screen();
}

}  // namespace
}  // namespace morb
