// The data-file routines inside the driver's flow: configuration stops, the
// report kind of selector "0", and a BATHY run that stamps its drop.
#include <gtest/gtest.h>

#include <functional>

#include "devices/exit_status.hpp"
#include "program/driver_flow.hpp"
#include "program/driver_steps.hpp"
#include "goes/goes_config.hpp"
#include "reports/message_config.hpp"
#include "devices/program_exit.hpp"
#include "program/morb.hpp"
#include "reports/data_fixtures.hpp"
#include "reports/xbt_drop.hpp"
#include "program/report_steps.hpp"

namespace morb {
namespace {

// The real steps of this issue; the transmitter and the other reports answer 0.
class DataSteps : public DriverSteps {
 public:
  std::vector<std::string> calls;
  Status read_goes_config(Morb& m) override { return morb::read_goes_config(m.files, m.goes); }
  Status read_gps_config(Morb&) override { return Status::kOk; }
  void init_report_values(Morb& m) override { morb::init_report_values(m); }
  void read_bufrs_config(Morb& m) override { morb::read_bufrs_config(m); }
  Status read_xbtmet_config(Morb& m) override { return morb::read_xbtmet_config(m); }
  int32_t message_type(Morb& m) override { return m.report.message_type(); }
  int32_t requested_drop(Morb& m) override { return m.report.requested_drop(); }
  Status ship_report(Morb&) override { calls.push_back("ship"); return Status::kOk; }
  Status find_drop(Morb& m) override { return morb::find_drop(m); }
  int32_t drop_point_count(Morb& m) override { return m.drop.point_count; }
  int32_t drop_sent_mark(Morb& m) override { return m.drop.sent_mark; }
  void prepare_bathy(Morb&) override {}
  Status bathy_report(Morb& m) override {
    calls.push_back("bathy");
    m.report_loaded = true;
    return Status::kOk;
  }
  void mark_drop_sent(Morb& m) override { morb::mark_drop_sent(m); }
  Status validate_tesac(Morb&, std::string_view) override { return Status::kOk; }
  Status tesac_report(Morb&) override { calls.push_back("tesac"); return Status::kOk; }
  Status transmitter_session(Morb&, Status) override { return Status::kOk; }
  Status status_listing(Morb&, int16_t, Status, int16_t) override { return Status::kOk; }
  Status write_goes_config(Morb& m) override { return morb::write_goes_config(m.files, m.goes); }
};

std::string cfsys(int sent_mark_code) {
  std::string b(72, '\0');
  b[2 + 22 * 2] = char(sent_mark_code);  // word 23 (file word 0 leads)
  return b;
}

std::string cfgoes() {
  GoesConfig g;
  g.model = kModelSutron;
  g.transmitter_state = 1;
  g.name = "TEST TRANSMITTER    ";
  g.bathy().interval = 30000;
  auto bytes = encode_goes_config(g);
  return std::string(bytes.begin(), bytes.end());
}

std::string bufrs(int32_t type, int32_t drop) {
  return test::bufrs_value(47, type) + test::bufrs_value(364, drop) + test::bufrs_value(9999, 0);
}

struct Station {
  test::DropRig rig;
  DataSteps steps;
  int status = -1;
  Station() {
    rig.dir.write("CFSYS.CFG", cfsys(7));
    rig.dir.write("CFGOES.CFG", cfgoes());
    rig.dir.write("xbtmet.cfg", "DATA\\\r\n\r\n\r\n\r\n");
    rig.probe_dir(test::probe_line(5, 23, 99, 3, 7, 12, 34, 4150, "-12.508", " 145.250", 0) + "\r\n");
    rig.dir.write("DATA/05990307.023", test::drop_file_bytes(test::sample_record(5, 23, 4150, 150), true));
  }
  void go(const std::string& tail) { status = run_driver(rig.morb, steps, tail); }
};

TEST(DataFilesFlow, BathyRunStampsTheDropAndKeepsCfgoes) {
  Station s;
  s.rig.dir.write("bufrs.cfg", bufrs(9, 23));
  s.go("2");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.steps.calls, std::vector<std::string>{"bathy"});
  EXPECT_EQ(s.rig.probe_dir().substr(34, 2), "07");
  DropRecord stamped = test::sample_record(5, 23, 4150, 150);
  stamped.sent_mark = 7;
  EXPECT_EQ(s.rig.dir.read("DATA/05990307.023"), test::drop_file_bytes(stamped, true));
  EXPECT_EQ(s.rig.dir.read("CFGOES.CFG"), cfgoes());
}

TEST(DataFilesFlow, SelectorZeroTakesTheKindFromBufrs) {
  struct Case {
    int32_t type;
    std::vector<std::string> calls;
  } cases[] = {{8, {"ship"}}, {9, {"bathy"}}, {10, {"tesac"}}};
  for (const auto& c : cases) {
    Station s;
    s.rig.dir.write("bufrs.cfg", bufrs(c.type, 23));
    s.go("0");
    EXPECT_EQ(s.steps.calls, c.calls) << c.type;
  }
}

TEST(DataFilesFlow, SelectorZeroWithoutBufrsRefuses) {
  Station s;
  s.rig.keyboard.type(" ");
  s.go("0");
  EXPECT_EQ(s.status, exit_status::kNothingToSend);
  EXPECT_TRUE(s.steps.calls.empty());
  EXPECT_TRUE(s.rig.dir.exists("bufrs.cfg"));  // created empty
  EXPECT_NE(s.rig.screen.dump().find("Message type can not be sent via GOES.  Aborting send"), std::string::npos);
}

// A configuration file that is not there is missing; one that is there but can
// not be used (too short, a bad field) is said to be unusable. Either way the
// line below names the file's Linux path.
TEST(DataFilesFlow, MissingOrUnusableConfigurationStops) {
  struct Case {
    const char* legend;
    std::function<void(test::DropRig&)> spoil;
    const char* line;
    const char* file;  // as the Linux path names it
    const char* keys = "\r";  // the pause: a blank line
  } cases[] = {
      {"no xbtmet.cfg", [](test::DropRig& r) { std::filesystem::remove(r.dir.file("xbtmet.cfg")); },
       " XBTMET.CFG file missing.", "xbtmet.cfg"},
      {"no CFGOES.CFG", [](test::DropRig& r) { std::filesystem::remove(r.dir.file("CFGOES.CFG")); },
       " CFGOES.CFG file missing.", "CFGOES.CFG"},
      {"CFGOES.CFG of 105 bytes", [](test::DropRig& r) { r.dir.write("CFGOES.CFG", cfgoes().substr(0, 105)); },
       " CFGOES.CFG file unusable.", "CFGOES.CFG"},
      // Its read error dialog comes first (answered no), then the stop.
      {"xbtmet.cfg with a letter in a number field",
       [](test::DropRig& r) { r.dir.write("xbtmet.cfg", "DATA\\\r\n\r\n\r\nNAME          12x4\r\n"); },
       " XBTMET.CFG file unusable.", "xbtmet.cfg", "n\r\r"},
      {"xbtmet.cfg named in capitals", [](test::DropRig& r) {
         std::filesystem::rename(r.dir.file("xbtmet.cfg"), r.dir.file("XBTMET.CFG"));
         r.dir.write("XBTMET.CFG", "DATA\\\r\n");
       },
       " XBTMET.CFG file unusable.", "XBTMET.CFG", "n\r\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    Station s;
    s.rig.dir.write("bufrs.cfg", bufrs(9, 23));
    c.spoil(s.rig);
    s.rig.keyboard.type(c.keys);
    int exit_status = -1;
    try {
      s.go("2");
    } catch (const ProgramExit& e) {
      exit_status = e.status;
    }
    EXPECT_EQ(exit_status, 1);
    EXPECT_EQ(s.rig.keyboard.left(), 0u);
    const std::string screen = s.rig.screen.dump();
    const std::string said = std::string(c.line) + "  Run Setup-Configuation to rebuild.\n";
    const size_t at = screen.find(said);
    ASSERT_NE(at, std::string::npos) << screen;
    EXPECT_EQ(screen.substr(at + said.size(), screen.find('\n', at + said.size()) - at - said.size()),
              " Linux path: " + s.rig.dir.file(c.file))
        << screen;
    EXPECT_TRUE(s.steps.calls.empty());
  }
}

}  // namespace
}  // namespace morb
