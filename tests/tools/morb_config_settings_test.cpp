// morb-config on morb.toml: each kind of key set and shown back, the operator's
// lines kept; refusals in the settings reader's own words with nothing written;
// the file init writes holds every section and reads back to the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devices/settings.hpp"
#include "morb_config_rig.hpp"
#include "settings_keys.hpp"

namespace morb::config {
namespace {

using morb::test::TempDir;
using test::contents;
using test::morb_config;
using test::Result;
using test::shown;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a that b does not hold (each line counted as often as it comes).
std::vector<std::string> missing_from(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::vector<std::string> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

std::string settings_of(const TempDir& dir) { return morb_config({"show", dir.path(), "morb.toml"}).out; }

TEST(MorbConfigSettings, EachKindOfKeyIsSetInItsLineAndShownBack) {
  struct Case {
    std::string assignment;
    std::string key;      // as show names it
    std::string shown;    // the value show gives back
    std::string line;     // the file's line afterwards, its comment kept
  } cases[] = {
      // A value replaced where it stands.
      {"ports.0x3f8=/dev/ttyUSB0", "ports.0x3F8", "\"/dev/ttyUSB0\"",
       "\"0x3F8\" = \"/dev/ttyUSB0\"       # the GOES transmitter (goes.port = 0)"},
      {"clock.mode=external", "clock.mode", "\"external\"", "mode = \"external\""},
      {"station.lock_wait=0", "station.lock_wait", "0", "lock_wait = 0"},
      {"morb.toml:gps.offset_ms=-20", "morb.toml:gps.offset_ms", "-20", "offset_ms = -20"},
      {"banner.organisation=\"Ocean \\\"Service\\\"\"", "banner.organisation", "\"Ocean \\\"Service\\\"\"",
       "organisation = \"Ocean \\\"Service\\\"\""},
      {"banner.country=Soci\xc3\xa9t\xc3\xa9", "banner.country", "\"Soci\\u00E9t\\u00E9\"", "country = \"Soci\xc3\xa9t\xc3\xa9\""},
      {"synergetics.access_word=SE\"CRET", "synergetics.access_word", "\"SE\\\"CRET\"", "access_word = \"SE\\\"CRET\""},
      // A commented-out line of the key taken back.
      {"ports.0x300=/dev/ttyUSB1", "ports.0x300", "\"/dev/ttyUSB1\"",
       "\"0x300\" = \"/dev/ttyUSB1\"   # first channel of a multi-port board"},
      {"printer.queue=deck", "printer.queue", "\"deck\"", "queue = \"deck\""},
      {"shell.path=/bin/bash", "shell.path", "\"/bin/bash\"", "path = \"/bin/bash\""},
      {"morb.toml:gps.port=3000", "morb.toml:gps.port", "3000", "port = 3000"},
      {"morb.toml:gps.host=bridge", "morb.toml:gps.host", "\"bridge\"", "host = \"bridge\""},
      {"morb.toml:gps.earliest_date=2018-01-01", "morb.toml:gps.earliest_date", "2018-01-01",
       "earliest_date = 2018-01-01"},
      {"morb.toml:gps.source=gpsd", "morb.toml:gps.source", "\"gpsd\"", "source = \"gpsd\""},
      // A line added to its section; any key may carry the file's name.
      {"ports.0x308=/dev/ttyUSB2", "ports.0x308", "\"/dev/ttyUSB2\"", "\"0x308\" = \"/dev/ttyUSB2\""},
      {"morb.toml:drives.d=/srv/other", "drives.D", "\"/srv/other\"", "D = \"/srv/other\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
    const std::string before_file = dir.read("morb.toml");
    auto before = shown(settings_of(dir));
    const Result set = morb_config({"set", dir.path(), c.assignment});
    ASSERT_EQ(set.status, 0) << c.assignment << ": " << set.err;
    EXPECT_EQ(shown(set.out)[c.key], c.shown) << c.assignment << "\n" << set.out;
    auto after = shown(settings_of(dir));
    EXPECT_EQ(after[c.key], c.shown) << c.assignment;
    EXPECT_NE(before[c.key], c.shown) << c.assignment;
    after.erase(c.key), before.erase(c.key);
    EXPECT_EQ(after, before) << c.assignment;
    // One line changed or added, every other kept as the operator had it.
    const std::string now = dir.read("morb.toml");
    const auto gone = missing_from(lines_of(before_file), lines_of(now));
    EXPECT_LE(gone.size(), 1u) << c.assignment << "\n" << now;
    EXPECT_EQ(missing_from(lines_of(now), lines_of(before_file)), std::vector<std::string>{c.line}) << c.assignment;
    // The program reads it so too.
    std::string error;
    EXPECT_TRUE(load_settings(dir.file("morb.toml"), error)) << error;
    EXPECT_EQ(shown(morb_config({"show", dir.path(), c.key}).out)[c.key], c.shown) << c.assignment;
  }
}

TEST(MorbConfigSettings, RefusedValuesInTheReadersWordsWriteNothing) {
  struct Case {
    std::string assignment;
    std::string said;
    int status;
  } cases[] = {
      {"clock.mode=sundial", "morb-config: clock.mode: expected \"system\", \"virtual\" or \"external\"\n", 2},
      {"station.lock_wait=3601", "morb-config: station.lock_wait: expected a number of seconds from 0 to 3600\n", 2},
      {"station.lock_wait=soon", "morb-config: station.lock_wait: expected a number of seconds from 0 to 3600\n", 2},
      {"morb.toml:gps.port=70000", "morb-config: morb.toml:gps.port: expected a port number from 1 to 65535\n", 2},
      // Numbers are whole: not converted from a float, least of all one beyond any integer.
      {"station.lock_wait=5.0", "morb-config: station.lock_wait: expected a number of seconds from 0 to 3600\n", 2},
      {"morb.toml:gps.port=1e300", "morb-config: morb.toml:gps.port: expected a port number from 1 to 65535\n", 2},
      {"morb.toml:gps.earliest_date=2018-13-01", "morb-config: morb.toml:gps.earliest_date: expected a date (YYYY-MM-DD)\n", 2},
      {"morb.toml:gps.host=", "", 0},  // commented out: the default holds
      {"morb.toml:gps.host=\"\"", "morb-config: morb.toml:gps.host: expected a host name\n", 2},
      {"morb.toml:gps.source=serial", "morb-config: morb.toml:gps.source: expected \"port\" or \"gpsd\"\n", 2},
      {"ports.COM1=/dev/ttyS0", "morb-config: ports.COM1: expected an I/O address such as \"0x3F8\"\n", 2},
      {"drives.CD=/srv", "morb-config: drives.CD: expected a drive letter\n", 2},
      {"banner.country=\"Nowhere", "morb-config: banner.country: a quoted text is not closed on its line\n", 2},
      {"banner.country='C:\\DATA", "morb-config: banner.country: a quoted text is not closed on its line\n", 2},
      {"banner.motto=x", "morb-config: banner.motto: unknown key (morb-config show lists the keys)\n", 2},
      {"gps.source=gpsd", "morb-config: gps.source: unknown key (morb-config show lists the keys)\n", 2},
      {"morb.toml:gps.kind=2", "morb-config: morb.toml:gps.kind: unknown key (morb-config show lists the keys)\n", 2},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
    const auto before = contents(dir);
    // A good assignment before the bad one is not written either.
    const Result r = morb_config({"set", dir.path(), "goes.bathy.channel=96", "clock.mode=virtual", c.assignment});
    EXPECT_EQ(r.status, c.status) << c.assignment << ": " << r.err;
    EXPECT_EQ(r.err, c.said) << c.assignment;
    if (c.status != 0) {
      EXPECT_EQ(contents(dir), before) << c.assignment;
    }
  }
}

TEST(MorbConfigSettings, AnEmptyValueCommentsTheKeyOutAndAPrinterIsOneOfThree) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  ASSERT_EQ(morb_config({"set", dir.path(), "printer.device=/dev/usb/lp0"}).status, 0);
  // The printer keys are alternatives: a queue takes the place of the device.
  ASSERT_EQ(morb_config({"set", dir.path(), "printer.queue=deck"}).status, 0) << dir.read("morb.toml");
  std::string error;
  auto settings = load_settings(dir.file("morb.toml"), error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->printer.kind, PrinterSettings::Kind::Queue);
  EXPECT_NE(dir.read("morb.toml").find("\n# device = \"/dev/usb/lp0\"\n"), std::string::npos) << dir.read("morb.toml");

  const Result r = morb_config({"set", dir.path(), "printer.queue=", "station.lock_wait=", "ports.0x2F8="});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "# printer.queue: not set (CUPS queue: each listing one raw job)\n"
                   "station.lock_wait = 60                       # seconds a run waits for another run of the "
                   "station, 0 to 3600 (default)\n"
                   "# ports.0x2F8: not set (device node of the serial port (or GPS card) at this I/O address)\n");
  settings = load_settings(dir.file("morb.toml"), error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->printer.kind, PrinterSettings::Kind::None);
  EXPECT_EQ(settings->ports.count(0x2F8), 0u);
  EXPECT_EQ(settings->ports.count(0x3F8), 1u);
  EXPECT_NE(dir.read("morb.toml").find("\n# lock_wait = 60\n"), std::string::npos);
}

TEST(MorbConfigSettings, ASectionIsAddedWhereTheFileHasNoneKeepingTheDefaultPorts) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  dir.write("morb.toml", "# kept\r\n[clock]\r\nmode = \"virtual\"  # kept too\r\n");
  ASSERT_EQ(morb_config({"set", dir.path(), "ports.0x300=/dev/ttyUSB0", "banner.country=Nowhere"}).status, 0);
  EXPECT_EQ(dir.read("morb.toml"),
            "# kept\r\n[clock]\r\nmode = \"virtual\"  # kept too\r\n\r\n[ports]\r\n\"0x2F8\" = \"/dev/ttyS1\"\r\n"
            "\"0x3F8\" = \"/dev/ttyS0\"\r\n\"0x300\" = \"/dev/ttyUSB0\"\r\n\r\n[banner]\r\ncountry = \"Nowhere\"\r\n");
  // Without a file at all, one is made of the keys set.
  std::filesystem::remove(dir.file("morb.toml"));
  ASSERT_EQ(morb_config({"set", dir.path(), "clock.mode=external"}).status, 0);
  EXPECT_EQ(dir.read("morb.toml"), "[clock]\nmode = \"external\"\n");
}

// A value typed with an open quote is refused even where the comment after a
// commented-out line of the key holds the quote that would close it.
TEST(MorbConfigSettings, AnOpenQuoteIsNotClosedByTheCommentOfTheLineTakenBack) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  const std::string file = "[ports]\n\"0x3F8\" = \"/dev/ttyS0\"\n# \"0x300\" = \"/dev/ttyS4\"  # board's first'  # port\n";
  dir.write("morb.toml", file);
  const Result r = morb_config({"set", dir.path(), "ports.0x300='/dev/ttyUSB1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "morb-config: ports.0x300: a quoted text is not closed on its line\n");
  EXPECT_EQ(dir.read("morb.toml"), file);
}

// Lines the editor does not change keep their own line ends, and a bare "#"
// in the section a key is added to is a comment like any other.
TEST(MorbConfigSettings, OtherLinesKeepTheirEndsAndABareHashIsAComment) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  dir.write("morb.toml", "[banner]\n#\r\ncountry = \"Nowhere\"\r\n[clock]\nmode = \"virtual\"");
  const Result r = morb_config({"set", dir.path(), "banner.organisation=Ocean", "clock.mode=external"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("morb.toml"),
            "[banner]\n#\r\ncountry = \"Nowhere\"\r\norganisation = \"Ocean\"\n[clock]\nmode = \"external\"\n");
}

// One port or drive in two spellings is refused: setting one would leave the
// other read over it.
TEST(MorbConfigSettings, APortOrDriveGivenTwiceIsRefused) {
  const std::pair<std::string, std::string> cases[][2] = {
      {{"[ports]\n\"0X3F8\" = \"/dev/ttyS0\"\n\"0x3F8\" = \"/dev/ttyS4\"\n", "ports.0x3F8=/dev/ttyUSB0"},
       {"ports.0x3F8", "the port is given twice"}},
      {{"[drives]\nC = \"/srv/c\"\nc = \"/srv/other\"\n", "drives.C=/srv/new"}, {"drives.C", "the drive is given twice"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
    dir.write("morb.toml", c[0].first);
    const Result r = morb_config({"set", dir.path(), c[0].second});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "morb-config: " + c[1].first + ": " + c[1].second + "\n");
    EXPECT_EQ(dir.read("morb.toml"), c[0].first);
  }
}

// The parser counts columns in characters: a value after a text beyond ASCII on
// its line is still replaced whole, in a line set or taken back.
TEST(MorbConfigSettings, ValuesAfterTextBeyondAsciiAreReplacedWhole) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  dir.write("morb.toml", "[banner]\n\"pa\xc3\xafs\" = 1\ncountry = \"Soci\xc3\xa9t\xc3\xa9\"  # \xc3\xa9\n"
                         "# organisation = \"\xc3\x89" "cole\"  # was\n");
  const Result r = morb_config({"set", dir.path(), "banner.country=Nowhere", "banner.organisation=Ann\xc3\xa9" "e"});
  // The unknown key is the reader's to refuse, at its line; nothing is written.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "morb-config: " + dir.file("morb.toml") + ":2: banner.pa\xc3\xafs: unknown key: nothing written\n");
  dir.write("morb.toml", "[banner]\ncountry = \"Soci\xc3\xa9t\xc3\xa9\"  # \xc3\xa9\n# organisation = \"\xc3\x89" "cole\"  # was\n");
  ASSERT_EQ(morb_config({"set", dir.path(), "banner.country=Nowhere", "banner.organisation=Ann\xc3\xa9" "e"}).status, 0);
  EXPECT_EQ(dir.read("morb.toml"), "[banner]\ncountry = \"Nowhere\"  # \xc3\xa9\norganisation = \"Ann\xc3\xa9" "e\"  # was\n");
}

TEST(MorbConfigSettings, AFileTheProgramRefusesIsNamedAndKept) {
  struct Case {
    std::string file;
    std::string assignment;
    std::string said;  // "" when the change goes through
    int status;
  } cases[] = {
      // A line that does not read as TOML is the operator's to correct.
      {"[clock]\nmode = virtual\n", "banner.country=x", "/morb.toml:2: clock.mode: a path or a name must be in quotes (\"virtual\"): nothing written (correct that line first)\n", 1},
      // Another key the program refuses stops the change; the same key is put right.
      {"[clock]\nmode = \"sundial\"\n", "banner.country=x", "/morb.toml:2: clock.mode: expected \"system\", \"virtual\" or \"external\": nothing written\n", 1},
      {"[clock]\nmode = \"sundial\"\n", "clock.mode=virtual", "", 0},
      {"[clock]\nmode = \"x\"\n[banner]\ncountry = 5\n", "clock.mode=system", "/morb.toml:4: banner.country: expected a text in quotes: nothing written\n", 1},
      {"banner = { country = \"x\" }\n", "banner.organisation=y", "/morb.toml: [banner] is not written as a section of its own: change it in the file: nothing written\n", 1},
      {"banner = { country = \"x\" }\n", "banner.country=y", "", 0},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(morb_config({"init", "--force", dir.path()}).status, 0);
    dir.write("morb.toml", c.file);
    const Result r = morb_config({"set", dir.path(), c.assignment});
    EXPECT_EQ(r.status, c.status) << c.file << r.err;
    if (c.status == 0) continue;
    EXPECT_EQ(r.err, "morb-config: " + dir.path() + c.said) << c.file;
    EXPECT_EQ(dir.read("morb.toml"), c.file);
  }
  // A morb.toml that can not be read is never replaced by one of the keys set.
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  std::filesystem::remove(dir.file("morb.toml"));
  std::filesystem::create_directory(dir.file("morb.toml"));
  Result r = morb_config({"set", dir.path(), "clock.mode=virtual"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "morb-config: " + dir.file("morb.toml") + ": can not be read: Is a directory: nothing written\n");
  r = morb_config({"show", dir.path(), "morb.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "# " + dir.file("morb.toml") + ": can not be read: Is a directory\n\n");
}

TEST(MorbConfigSettings, TheFileInitWritesListsEverySectionAndReadsBackToTheDefaults) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  const std::string text = dir.read("morb.toml");
  std::string error;
  const auto read = load_settings(dir.file("morb.toml"), error);
  ASSERT_TRUE(read) << error;
  const Settings defaults;
  EXPECT_EQ(read->drives, (std::map<char, std::string>{{'C', dir.path()}}));
  // Every key is there in its section, given or commented out, and reads as the default.
  const auto lines = lines_of(text);
  for (const SettingsKey& key : settings_keys(defaults)) {
    auto header = std::find(lines.begin(), lines.end(), "[" + key.section + "]");
    ASSERT_NE(header, lines.end()) << key.section;
    auto end = std::find_if(header + 1, lines.end(), [](const std::string& l) { return l.starts_with('['); });
    const bool listed = std::any_of(header + 1, end, [&](const std::string& l) {
      std::string body = l.starts_with("# ") ? l.substr(2) : l;
      const size_t eq = body.find(" = ");
      if (eq == std::string::npos) return false;
      std::string name = body.substr(0, eq);
      name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
      return key.names(name);
    });
    EXPECT_TRUE(listed) << key.spelling;
    EXPECT_EQ(key.show(*read), key.show(defaults)) << key.spelling;
  }
  // The external clock is offered where the clock is set.
  EXPECT_NE(text.find("# mode = \"external\""), std::string::npos);
}

TEST(MorbConfigSettings, InitTakesSettingsKeysAndRefusesBadOnesBeforeWriting) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path(), "clock.mode=virtual", "goes.model=synergetics",
                         "morb.toml:gps.source=gpsd"})
                .status,
            0);
  auto values = shown(settings_of(dir));
  EXPECT_EQ(values["clock.mode"], "\"virtual\"");
  EXPECT_EQ(values["morb.toml:gps.source"], "\"gpsd\"");
  const Result r = morb_config({"init", dir.file("new"), "station.lock_wait=-1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "morb-config: station.lock_wait: expected a number of seconds from 0 to 3600\n");
  EXPECT_FALSE(dir.exists("new"));
}

TEST(MorbConfigSettings, ShowNamesBothGpsKeysApart) {
  TempDir dir;
  ASSERT_EQ(morb_config({"init", dir.path()}).status, 0);
  const Result r = morb_config({"show", dir.path(), "gps.port", "morb.toml:gps.port", "morb.toml:clock.mode"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto values = shown(r.out);
  EXPECT_EQ(values.at("gps.port"), "1");                // CFGPS.CFG's serial port
  EXPECT_EQ(values.at("morb.toml:gps.port"), "2947");   // gpsd's TCP port
  EXPECT_EQ(values.at("clock.mode"), "\"system\"");
  // Missing, the file shows the defaults the program then holds.
  std::filesystem::remove(dir.file("morb.toml"));
  const std::string all = morb_config({"show", dir.path()}).out;
  EXPECT_NE(all.find("# " + dir.file("morb.toml") + ": missing, the built-in defaults hold\nports.0x2F8 = \"/dev/ttyS1\""),
            std::string::npos)
      << all;
}

TEST(MorbConfigSettings, EveryKeyIsDocumented) {
  std::ifstream in(std::string(MORB_SOURCE_DIR) + "/docs/man/morb-config.1");
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(doc.empty());
  for (const SettingsKey& key : settings_keys(Settings{}))
    if (key.section != "ports" && key.section != "drives") {
      EXPECT_NE(doc.find(key.spelling), std::string::npos) << key.spelling;
    }
}

}  // namespace
}  // namespace morb::config
