// morb-config run in-process on temporary stations: every field goes through
// init, show, set and show; bad values are refused with the file untouched; check
// finds each kind of problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "commands.hpp"
#include "morb_config_rig.hpp"
#include "devices/pty_pair.hpp"
#include "devices/settings.hpp"
#include "field.hpp"
#include "goes/goes_config.hpp"
#include "support/fakes.hpp"

namespace morb::config {
namespace {

using morb::test::TempDir;
using test::morb_config;
using test::Result;
using test::shown;
using test::contents;
using test::kStationFiles;

struct NewValue {
  std::string typed;  // as given to set
  std::string shown;  // as show gives it back
};

// A value other than the default for every named field.
std::map<std::string, NewValue> new_values() {
  std::map<std::string, NewValue> v = {
      {"system.leading_word", {"-2", "-2"}},
      {"system.recorder_a", {"true", "true"}},
      {"system.recorder_b", {"yes", "true"}},
      {"system.message_delay_ms", {"1500", "1500"}},
      {"system.board_base", {"0x2A0", "0x2A0"}},
      {"system.printer_present", {"1", "true"}},
      {"system.goes_enabled", {"false", "false"}},
      {"system.gps_enabled", {"no", "false"}},
      {"system.report_mode", {"true", "true"}},
      {"system.blank_after_s", {"300", "300"}},
      {"system.sent_mark_code", {"42", "42"}},
      {"system.display_type", {"4", "4"}},
      {"system.colour_enabled", {"false", "false"}},
      {"goes.model", {"synergetics", "\"synergetics\""}},
      {"goes.name", {"\"Bridge \\\"GOES\\\"\"", "\"Bridge \\\"GOES\\\"\""}},
      {"goes.transmitter_state", {"none", "\"none\""}},
      {"goes.port", {"1", "1"}},
      {"goes.board_channel", {"3", "3"}},
      {"goes.line_rate", {"9600", "9600"}},
      {"goes.parity", {"\"even\"", "\"even\""}},
      {"goes.stop_bits", {"2", "2"}},
      {"goes.data_bits", {"7", "7"}},
      {"gps.kind", {"7", "7"}},
      {"gps.name", {"Bridge GPS RMC   ZDA", "\"Bridge GPS RMC   ZDA\""}},
      {"gps.port", {"0", "0"}},
      {"gps.board_channel", {"2", "2"}},
      {"gps.line_rate", {"19200", "19200"}},
      {"gps.parity", {"odd", "\"odd\""}},
      {"gps.stop_bits", {"2", "2"}},
      {"gps.data_bits", {"5", "5"}},
      {"gps.card_base", {"0x280", "0x280"}},
      {"gps.reserved", {"\"AB\\u0001\"", "\"AB\\u0001\""}},
      {"bufrs.message_type", {"tesac", "\"tesac\""}},
      {"bufrs.requested_drop", {"123", "123"}},
      {"bufrs.call_sign", {"WXYZ9", "\"WXYZ9\""}},
      {"xbtmet.data_dir", {"D:\\SHIP\\DATA\\", "\"D:\\\\SHIP\\\\DATA\\\\\""}},
      {"xbtmet.ascii_dir", {"C:\\ASCII\\", "\"C:\\\\ASCII\\\\\""}},
      {"xbtmet.third_dir", {"X", "\"X\""}},
      {"xbtmet.text_e", {"OTHER SHIP", "\"OTHER SHIP\""}},
      {"xbtmet.value_a", {"-999", "-999"}},
      {"xbtmet.value_b", {"9999", "9999"}},
      {"xbtmet.value_c", {"123456", "123456"}},
      {"xbtmet.value_d", {"-5", "-5"}},
      {"xbtmet.text_f", {"ABCDEF", "\"ABCDEF\""}},
      {"install.drive", {"d", "\"D\""}},
      {"goes.status.date", {"261231", "261231"}},
      {"goes.status.time", {"-1", "-1"}},
      {"goes.status.battery", {"128", "128"}},
      {"goes.status.temperature", {"-12", "-12"}},
      {"goes.status.forward_power", {"40", "40"}},
      {"goes.status.reflected_power", {"3", "3"}},
      {"goes.status.last_error_code", {"7", "7"}},
  };
  for (const char* slot : {"bathy", "met"}) {
    const std::string p = std::string("goes.") + slot + ".";
    v[p + "id"] = {"00aa11bb", "\"00AA11BB\""};
    v[p + "channel"] = {"202", "202"};
    v[p + "preamble"] = {"9", "9"};
    v[p + "interval"] = {"01:30", "\"01:30:00\""};
    v[p + "time"] = {"23:59:59", "\"23:59:59\""};
    v[p + "enabled"] = {"false", "false"};
    v[p + "buffer_space"] = {"0", "0"};
    v[p + "physical_buffer_size"] = {"512", "512"};
  }
  for (int n : {1, 4, 5, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34})
    v["system.word_" + std::to_string(n)] = {std::to_string(-100 - n), std::to_string(-100 - n)};
  return v;
}

TEST(MorbConfig, EveryFieldRoundTripsThroughInitShowSetShow) {
  const auto values = new_values();
  for (const Field& f : all_fields()) EXPECT_TRUE(values.count(f.key)) << f.key << " has no case here";
  for (const auto& [key, value] : values) {
    TempDir dir;
    ASSERT_EQ(morb_config({"init", "--force", dir.path()}).status, 0);
    const auto before_files = contents(dir);
    const auto before = shown(morb_config({"show", dir.path()}).out);
    ASSERT_TRUE(before.count(key)) << key;
    ASSERT_NE(before.at(key), value.shown) << key << " already holds the new value";

    const Result set = morb_config({"set", dir.path(), key + "=" + value.typed});
    ASSERT_EQ(set.status, 0) << key << ": " << set.err;
    EXPECT_EQ(set.out, key + " = " + value.shown + "\n");
    auto after = shown(morb_config({"show", dir.path()}).out);
    EXPECT_EQ(after[key], value.shown) << key;
    // Nothing else moved, and the binary files kept their sizes.
    after[key] = before.at(key);
    EXPECT_EQ(after, before) << key;
    const auto after_files = contents(dir);
    for (const auto& name : {"CFSYS.CFG", "CFGOES.CFG", "CFGPS.CFG"})
      EXPECT_EQ(after_files.at(name).size(), before_files.at(name).size()) << key;
    // The value went to the offset that show names.
    const Field field = *find_field(key);
    if (const size_t at = field.about.find("offset "); at != std::string::npos && record_size(field.file) != 0) {
      const std::string& was = before_files.at(file_name(field.file));
      const std::string& now = after_files.at(file_name(field.file));
      const size_t first = size_t(std::mismatch(was.begin(), was.end(), now.begin()).first - was.begin());
      EXPECT_EQ(first, std::stoul(field.about.substr(at + 7))) << key;
    }
    EXPECT_EQ(shown(morb_config({"show", dir.path(), key}).out).at(key), value.shown) << key;
  }
}

TEST(MorbConfig, EveryKeyIsDocumented) {
  std::ifstream in(std::string(MORB_SOURCE_DIR) + "/docs/station-files.md");
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(doc.empty());
  for (const Field& f : all_fields()) {
    const bool word = f.key.rfind("system.word_", 0) == 0;  // documented as ranges of words
    if (!word) {
      EXPECT_NE(doc.find("`" + f.key + "`"), std::string::npos) << f.key;
    }
  }
}

TEST(MorbConfig, NumberedReportValuesAndTexts) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  ASSERT_EQ(morb_config({"set", dir.path(), "bufrs.value.0=-2147483648", "bufrs.text.31=LAST"}).status, 0);
  auto values = shown(morb_config({"show", dir.path(), "bufrs.cfg"}).out);
  EXPECT_EQ(values["bufrs.value.0"], "-2147483648");
  EXPECT_EQ(values["bufrs.text.31"], "\"LAST\"");
  ASSERT_EQ(morb_config({"set", dir.path(), "bufrs.value.0=missing", "bufrs.text.31="}).status, 0);
  values = shown(morb_config({"show", dir.path(), "bufrs.cfg"}).out);
  EXPECT_FALSE(values.count("bufrs.value.0"));
  EXPECT_FALSE(values.count("bufrs.text.31"));
  EXPECT_EQ(dir.read("bufrs.cfg"), "");  // nothing left: the empty file the program makes
}

TEST(MorbConfig, BadValuesAreRefusedWithOneLineAndTheFilesUntouched) {
  struct Case {
    std::string assignment;
    std::string said;
  } cases[] = {
      {"goes.nothing=1", "goes.nothing: unknown key"},
      {"bufrs.value.370=1", "bufrs.value.370: unknown key"},
      {"goes.model=acme", "goes.model: unknown model \"acme\" (valid: synergetics, sutron)"},
      {"goes.line_rate=fast", "goes.line_rate: \"fast\" is not a whole number"},
      {"goes.line_rate=1000", "goes.line_rate: 1000 is not a rate of the serial driver"},
      {"goes.data_bits=9", "goes.data_bits: 9 is out of range (5 to 8)"},
      {"goes.bathy.channel=203", "goes.bathy.channel: 203 is not a valid US or international channel"},
      {"goes.bathy.channel=0", "goes.bathy.channel: 0 is out of range (1 to 266)"},
      {"goes.met.id=12345G78", "goes.met.id: \"12345G78\" is not 8 hexadecimal digits"},
      {"goes.met.id=1234", "goes.met.id: \"1234\" is not 8 hexadecimal digits"},
      {"goes.met.interval=07:00:00", "goes.met.interval: 07:00:00 does not divide 24 hours"},
      {"goes.met.time=24:00:00", "goes.met.time: 240000 is not a time HHMMSS"},
      {"goes.met.time=12:00", "goes.met.time: \"12:00\" is not a time HH:MM:SS"},
      {"goes.met.enabled=maybe", "goes.met.enabled: \"maybe\" is not true or false"},
      {"goes.name=ABCDEFGHIJKLMNOPQRSTU", "goes.name: \"ABCDEFGHIJKLMNOPQRSTU\" is longer than 20 characters"},
      {"goes.name=\"open", "goes.name: \"open is not a closed quoted text"},
      {"gps.kind=9", "gps.kind: 9 is out of range (0 to 8)"},
      {"system.board_base=0x10000", "system.board_base: 0x10000 is out of range (0x0 to 0xFFFF)"},
      {"xbtmet.data_dir=C:\\DATA", "xbtmet.data_dir: \"C:\\DATA\" does not end with a backslash"},
      {"install.drive=1", "install.drive: \"1\" is not a drive letter"},
      {"bufrs.requested_drop=2147483647", "bufrs.requested_drop: 2147483647 is out of range"},
      {"bufrs.call_sign=0123456789012345678901234567890", "bufrs.call_sign: \"0123456789012345678901234567890\" is longer than 30 characters"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
    const auto before = contents(dir);
    // A good assignment before the bad one is not written either.
    const Result r = morb_config({"set", dir.path(), "goes.bathy.channel=96", c.assignment});
    EXPECT_EQ(r.status, 2) << c.assignment;
    EXPECT_NE(r.err.find("morb-config: " + c.said), std::string::npos) << c.assignment << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(contents(dir), before) << c.assignment;
  }
}

TEST(MorbConfig, SetKeepsWhatLiesBeyondTheRecordAndTheLineEndings) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  dir.write("CFGOES.CFG", dir.read("CFGOES.CFG") + "TAIL");
  dir.write("xbtmet.cfg", std::string("C:\\DATA\\\nC:\\ASCII\\\nthird line as the suite wrote it\n") +
                              "SHIP           1   1     0  0      \nEXTRA\n");
  ASSERT_EQ(morb_config({"set", dir.path(), "goes.met.channel=7", "xbtmet.ascii_dir=C:\\OTHER\\"}).status, 0);
  const std::string goes = dir.read("CFGOES.CFG");
  ASSERT_EQ(goes.size(), kGoesConfigFileSize + 4);
  EXPECT_EQ(goes.substr(kGoesConfigFileSize), "TAIL");
  EXPECT_EQ(goes.substr(62, 2), std::string("\x07\x00", 2));  // MET channel at offset 62
  const std::string xbt = dir.read("xbtmet.cfg");
  EXPECT_EQ(xbt, "C:\\DATA\\\n" + ("C:\\OTHER\\" + std::string(41, ' ')) +
                     "\nthird line as the suite wrote it\nSHIP           1   1     0  0      \nEXTRA\n");
}

TEST(MorbConfig, SetOnAMissingOrShortFileWritesNothing) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  dir.write("CFGPS.CFG", std::string(39, '\0'));
  Result r = morb_config({"set", dir.path(), "gps.kind=0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("39 bytes, the program needs 40"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("CFGPS.CFG").size(), 39u);
  std::filesystem::remove(dir.file("CFGOES.CFG"));
  r = morb_config({"set", dir.path(), "goes.port=1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("CFGOES.CFG missing"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("CFGOES.CFG"));
}

TEST(MorbConfig, InitNeverOverwritesWithoutForce) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path(), "goes.model=synergetics"}).status, 0);
  for (const auto& name : kStationFiles) EXPECT_TRUE(dir.exists(name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("data")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("SDATA")));
  ASSERT_EQ(morb_config({"set", dir.path(), "goes.name=Kept"}).status, 0);
  const auto before = contents(dir);
  const Result again = morb_config({"init", dir.path()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already holds CFSYS.CFG"), std::string::npos) << again.err;
  EXPECT_EQ(contents(dir), before);
  EXPECT_EQ(morb_config({"init", "--force", dir.path()}).status, 0);
  EXPECT_EQ(shown(morb_config({"show", dir.path(), "goes.model"}).out).at("goes.model"), "\"sutron\"");
}

TEST(MorbConfig, InitRefusesAnUnknownModelAndWritesNothing) {
  TempDir dir;
  const Result r = morb_config({"init", dir.file("new"), "goes.model=sutro"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "morb-config: goes.model: unknown model \"sutro\" (valid: synergetics, sutron)\n");
  EXPECT_FALSE(dir.exists("new"));
}

TEST(MorbConfig, ASampleSettingsFileTheProgramReads) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  std::string error;
  const auto settings = load_settings(dir.file("morb.toml"), error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->drives.at('C'), dir.path());
  EXPECT_EQ(settings->ports.at(0x3F8), "/dev/ttyS0");
}

// A station whose two serial ports are pseudo-terminals, so check can open them.
struct CheckRig {
  TempDir dir;
  PtyPair goes, gps;
  // A station that can send: a message type and a call sign in bufrs.cfg,
  // unless fresh (as init makes it).
  explicit CheckRig(bool fresh = false) {
    std::string error;
    EXPECT_TRUE(goes.open(error) && gps.open(error)) << error;
    EXPECT_EQ(morb_config({"init", dir.path()}).status, 0);
    if (!fresh) {
      EXPECT_EQ(morb_config({"set", dir.path(), "bufrs.message_type=bathy", "bufrs.call_sign=WXYZ9"}).status, 0);
    }
    settings("");
  }
  void settings(const std::string& extra) {
    dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"" + goes.slave_path() + "\"\n\"0x2F8\" = \"" + gps.slave_path() +
                               "\"\n[drives]\nC = \"" + dir.path() + "\"\n" + extra);
  }
  Result check() { return morb_config({"check", dir.path()}); }
};

TEST(MorbConfig, CheckPassesAStationThatCanRun) {
  CheckRig rig;
  const Result r = rig.check();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("the station can run (0 warnings)"), std::string::npos) << r.out;
}

// Both serial ports there and every file as init writes it: the station runs,
// but nothing it composes can go out until bufrs.cfg says what and who.
TEST(MorbConfig, CheckSaysWhyAFreshStationCanNotSend) {
  CheckRig rig(true);
  const Result r = rig.check();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("bufrs.cfg: bufrs.message_type: warning: missing (met, bathy or tesac): morb 0 refuses to send"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("bufrs.cfg: bufrs.call_sign: warning: empty: BATHY reports (morb 2) are refused"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("the station can run (2 warnings)"), std::string::npos) << r.out;
}

// What keeps a report from going out, each a warning (status 0) in check's form;
// nothing for what the program sends.
TEST(MorbConfig, CheckWarnsOfWhatKeepsAReportFromGoingOut) {
  struct Case {
    std::vector<std::string> set;
    std::function<void(CheckRig&)> spoil;
    std::string warning;  // "" for none
  } cases[] = {
      {{"bufrs.message_type=missing"}, {}, "bufrs.message_type: warning: missing (met, bathy or tesac): morb 0 refuses to send"},
      {{"bufrs.message_type=7"}, {}, "bufrs.message_type: warning: 7 is not a message type GOES carries (met, bathy or tesac): morb 0 refuses to send"},
      {{"bufrs.message_type=-1"}, {}, "bufrs.message_type: warning: -1 is not a message type GOES carries"},
      {{"bufrs.message_type=11"}, {}, "bufrs.message_type: warning: 11 is not a message type GOES carries (met, bathy or tesac): morb 0 composes no report"},
      {{"bufrs.message_type=met"}, {}, ""},
      {{"bufrs.message_type=tesac"}, {}, ""},
      {{"bufrs.message_type=65545"}, {}, ""},  // its low 16 bits less 7 are BATHY's
      {{"bufrs.call_sign="}, {}, "bufrs.call_sign: warning: empty: BATHY reports (morb 2) are refused"},
      {{"bufrs.call_sign=\"   \""}, {}, "bufrs.call_sign: warning: empty"},
      {{"bufrs.call_sign=WX-Y9"}, {}, "bufrs.call_sign: warning: \"WX-Y9\" is not letters and digits: BATHY reports (morb 2) are refused"},
      {{"bufrs.call_sign=WXYZ9 KL"}, {}, "bufrs.call_sign: warning: \"WXYZ9 KL\" is not letters and digits"},
      {{"bufrs.call_sign=ABCDEFGHI-X"}, {}, ""},  // only the 9 characters a report sends count
      {{}, [](CheckRig& r) { std::filesystem::remove_all(r.dir.file("SDATA")); },
       "/SDATA: warning: the directory of TESAC.DAT does not exist: TESAC reports (morb 3) find no message"},
      {{}, [](CheckRig& r) { std::filesystem::remove_all(r.dir.file("data")); },
       "xbtmet.data_dir: warning: the data directory (" },
      {{"xbtmet.data_dir=Q:\\DATA\\"}, {}, "xbtmet.data_dir: warning: the data directory (its drive is not in [drives])"},
  };
  for (auto& c : cases) {
    CheckRig rig;
    if (!c.set.empty()) {
      Args args = {"set", rig.dir.path()};
      args.insert(args.end(), c.set.begin(), c.set.end());
      ASSERT_EQ(morb_config(args).status, 0) << c.set[0];
    }
    if (c.spoil) c.spoil(rig);
    const Result r = rig.check();
    const std::string legend = c.set.empty() ? c.warning : c.set[0];
    EXPECT_EQ(r.status, 0) << legend << "\n" << r.out;
    if (c.warning.empty()) {
      EXPECT_NE(r.out.find("(0 warnings)"), std::string::npos) << legend << "\n" << r.out;
    } else {
      EXPECT_NE(r.out.find(c.warning), std::string::npos) << legend << "\n" << r.out;
      EXPECT_NE(r.out.find("(1 warning)"), std::string::npos) << legend << "\n" << r.out;
    }
  }
}

TEST(MorbConfig, CheckFindsEachKindOfProblem) {
  struct Case {
    const char* legend;
    std::function<void(CheckRig&)> spoil;
    std::string said;
    int status;
  } cases[] = {
      {"missing file", [](CheckRig& r) { std::filesystem::remove(r.dir.file("CFGPS.CFG")); },
       "/CFGPS.CFG: missing", 1},
      {"wrong size", [](CheckRig& r) { r.dir.write("CFGOES.CFG", r.dir.read("CFGOES.CFG").substr(0, 105)); },
       "/CFGOES.CFG: 105 bytes, the program needs 106", 1},
      {"xbtmet.cfg short of lines", [](CheckRig& r) { r.dir.write("xbtmet.cfg", "C:\\DATA\\\r\n"); },
       "/xbtmet.cfg: has 1 of its 4 lines", 1},
      {"field out of range",
       [](CheckRig& r) {
         std::string goes = r.dir.read("CFGOES.CFG");
         goes[4] = char(0xE8), goes[5] = char(0x03);  // line rate 1000
         r.dir.write("CFGOES.CFG", goes);
       },
       "/CFGOES.CFG: goes.line_rate: 1000 is not a rate of the serial driver", 1},
      {"unknown model code",
       [](CheckRig& r) {
         std::string goes = r.dir.read("CFGOES.CFG");
         goes[104] = 3;
         r.dir.write("CFGOES.CFG", goes);
       },
       "goes.model: code 3 is not a known model (valid: synergetics, sutron)", 1},
      {"advisory buffer space",
       [](CheckRig& r) { morb_config({"set", r.dir.path(), "goes.status.battery=1"});
         std::string goes = r.dir.read("CFGOES.CFG");
         goes[44] = char(0xF5), goes[45] = 0x01;  // BATHY buffer space 501
         r.dir.write("CFGOES.CFG", goes);
       },
       "goes.bathy.buffer_space: warning: 501 is out of range (0 to 500)", 0},
      {"settings that do not parse", [](CheckRig& r) { r.settings("[clock]\nmode = \"sundial\"\n"); },
       "morb.toml:7: clock.mode: expected \"system\", \"virtual\" or \"external\"", 1},
      {"device that does not exist",
       [](CheckRig& r) { r.dir.write("morb.toml", "[ports]\n\"0x3F8\" = \"/dev/no-such-tty\"\n"); },
       "(GOES transmitter, CFGOES.CFG goes.port): Serial device /dev/no-such-tty does not exist", 1},
      {"device that is not a tty",
       [](CheckRig& r) {
         r.dir.write("plain-file", "");
         r.dir.write("morb.toml", "[ports]\n\"0x2F8\" = \"" + r.dir.file("plain-file") + "\"\n\"0x3F8\" = \"" +
                                      r.goes.slave_path() + "\"\n");
       },
       "plain-file is not a serial port (tty)", 1},
      {"port with no device",
       [](CheckRig& r) { morb_config({"set", r.dir.path(), "goes.port=1", "goes.board_channel=2"}); },
       "[ports] \"0x308\" (GOES transmitter, CFGOES.CFG goes.port): no serial device is set", 1},
      {"data directory missing", [](CheckRig& r) { std::filesystem::remove_all(r.dir.file("data")); },
       "xbtmet.data_dir: warning: the data directory", 0},
  };
  for (auto& c : cases) {
    CheckRig rig;
    c.spoil(rig);
    const Result r = rig.check();
    EXPECT_EQ(r.status, c.status) << c.legend << "\n" << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << c.legend << "\n" << r.out;
  }
}

}  // namespace
}  // namespace morb::config

namespace morb::config {
namespace {

using test::morb_config;
using test::Result;

TEST(MorbConfigLog, ShowsTheEntriesOrTheLastFew) {
  TempDir dir;
  EXPECT_EQ(morb_config({"log", dir.path()}).out,
            dir.path() + ": no load attempt yet (morb-transmissions.log is made by the first)\n");
  dir.write("morb-transmissions.log", "one\ntwo\nthree\n");
  EXPECT_EQ(morb_config({"log", dir.path()}).out, "one\ntwo\nthree\n");
  EXPECT_EQ(morb_config({"log", dir.path(), "-n", "2"}).out, "two\nthree\n");
  const Result bad = morb_config({"log", dir.path(), "-n", "zero"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "morb-config: -n zero: not a count of entries\n");
  EXPECT_EQ(morb_config({"log", dir.file("nowhere")}).status, 1);
}

TEST(MorbConfigLog, ControlAndHighBytesOfTheFileNeverReachTheTerminal) {
  TempDir dir;
  dir.write("morb-transmissions.log", std::string("a\x1b[2Jb\r\nc\0" "d\xe9\nlast", 17));
  EXPECT_EQ(morb_config({"log", dir.path()}).out, "a?[2Jb?\nc d?\nlast\n");
}

}  // namespace
}  // namespace morb::config
