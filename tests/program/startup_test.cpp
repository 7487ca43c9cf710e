#include "program/startup.hpp"

#include <gtest/gtest.h>

#include "devices/program_exit.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

using test::Rig;

struct TailCase {
  std::string tail;
  char selector;
  ChannelDevice trace;
};

class CommandTail : public ::testing::TestWithParam<TailCase> {};

std::string valid_cfsys() {
  std::string bytes(72, '\0');
  for (int i = 0; i < 72; ++i) bytes[size_t(i)] = char(i * 7 + 3);
  return bytes;
}

TEST_P(CommandTail, SelectorAndTrace) {
  Rig rig;
  rig.dir.write("CFSYS.CFG", valid_cfsys());
  startup(rig.morb, GetParam().tail);
  EXPECT_EQ(rig.morb.work_selector, std::string(1, GetParam().selector) + std::string(39, ' '));
  EXPECT_EQ(rig.morb.console.trace.device(), GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, CommandTail,
    ::testing::Values(TailCase{"", ' ', ChannelDevice::Null}, TailCase{"   1", '1', ChannelDevice::Null},
                      TailCase{"1 more text", '1', ChannelDevice::Null},
                      TailCase{"2 PRN", '2', ChannelDevice::Printer},
                      TailCase{"3 prn", '3', ChannelDevice::Printer},
                      TailCase{"2PRN", '2', ChannelDevice::Null},
                      TailCase{"  4 CON", '4', ChannelDevice::Screen},
                      TailCase{"x NULL", 'X', ChannelDevice::Null},
                      TailCase{std::string(500, 'q') + " PRN", 'Q', ChannelDevice::Null}));

TEST(CommandTail, LongTailIsCutToForty) {
  std::string tail = "  " + std::string(39, 'a') + "bcdef";
  EXPECT_EQ(get_command_tail(tail), std::string(39, 'a') + "b");
  EXPECT_EQ(get_command_tail("2 PRN"), "2 PRN" + std::string(35, ' '));
  EXPECT_EQ(get_command_tail("     "), std::string(40, ' '));
}

TEST(SystemConfigFile, RoundTripKeepsEveryWordAndClearsReportMode) {
  Rig rig;
  std::string bytes = valid_cfsys();
  bytes[22] = 1;  // report_mode (word 11) set by a run that did not finish
  bytes[23] = 0x12;
  rig.dir.write("CFSYS.CFG", bytes + "trailing bytes are ignored");
  int16_t status = -1;
  status = value_of(read_system_config(rig.morb));
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(rig.morb.system.report_mode());
  rig.morb.system.set_report_mode(false);
  status = value_of(write_system_config(rig.morb));
  EXPECT_EQ(status, 0);
  std::string expected = bytes;
  expected[22] = 0;  // only the low byte of the flag is ours
  EXPECT_EQ(rig.dir.read("CFSYS.CFG"), expected);
}

TEST(SystemConfigFile, FieldOffsets) {
  Rig rig;
  std::string bytes(72, '\0');
  bytes[12] = char(0xE8);  // word 6 = 1000 ms
  bytes[13] = 0x03;
  bytes[70] = 1;  // word 35, colour_enabled
  bytes[48] = 4;  // word 24, display_type
  rig.dir.write("cfsys.cfg", bytes);  // the suite's files may come in either case
  int16_t status = -1;
  status = value_of(read_system_config(rig.morb));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.morb.system.message_delay_ms(), 1000);
  EXPECT_EQ(rig.morb.system.colour_enabled(), 1);
  EXPECT_EQ(rig.morb.system.display_type(), 4);
}

TEST(SystemConfigFile, ShortFileIsAReadError) {
  Rig rig;
  rig.dir.write("CFSYS.CFG", std::string(71, '\1'));
  int16_t status = 0;
  status = value_of(read_system_config(rig.morb));
  EXPECT_NE(status, 0);
  EXPECT_EQ(rig.morb.system.word(35), 0);    // the word cut short is not taken
  EXPECT_EQ(rig.morb.system.word(34), 0x0101);
}

TEST(Startup, MissingConfigStopsWithReturnCodeOne) {
  Rig rig;
  rig.keyboard.type("\r");
  try {
    startup(rig.morb, "1");
    FAIL() << "start-up went on without CFSYS.CFG";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  const std::string screen = rig.screen.dump();
  EXPECT_NE(screen.find(" CFSYS.CFG file missing.  Run Setup-Configuation to rebuild."), std::string::npos);
  EXPECT_NE(screen.find("Return code 1"), std::string::npos);
  EXPECT_TRUE(rig.shell.commands.empty());
  EXPECT_FALSE(rig.dir.exists("CFSYS.CFG"));
}

TEST(Startup, MissingConfigPauseRunsATypedCommand) {
  Rig rig;
  rig.keyboard.type("dir a:\t  \r");
  EXPECT_THROW(startup(rig.morb, "1"), ProgramExit);
  ASSERT_EQ(rig.shell.commands.size(), 1u);
  EXPECT_EQ(rig.shell.commands[0], "dir a:");
}

TEST(Startup, ShortConfigStopsUnlessF) {
  Rig rig;
  rig.dir.write("CFSYS.CFG", std::string(10, '\0'));
  rig.keyboard.type("\r");
  EXPECT_THROW(startup(rig.morb, "2"), ProgramExit);
  Rig strict;  // only a capital F tolerates the missing file
  strict.keyboard.type("\r");
  EXPECT_THROW(startup(strict.morb, "f"), ProgramExit);
  Rig tolerant;
  startup(tolerant.morb, "F");
  EXPECT_EQ(tolerant.morb.work_selector[0], 'F');
  EXPECT_EQ(tolerant.morb.console.colours.highlight, 0);
}

struct ColourCase {
  int display;
  int colour;
  int bg;
  int highlight;
  bool page_one_cleared;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, ByDisplayType) {
  Rig rig;
  std::string bytes(72, '\0');
  bytes[48] = char(GetParam().display);
  bytes[70] = char(GetParam().colour);
  rig.dir.write("CFSYS.CFG", bytes);
  rig.screen.set_page(1);
  rig.screen.write_at(3, 3, "old", 7, 0);
  rig.screen.set_page(0);
  startup(rig.morb, "4");
  EXPECT_EQ(rig.morb.console.colours.fg, 7);
  EXPECT_EQ(rig.morb.console.colours.bg, GetParam().bg);
  EXPECT_EQ(rig.morb.console.colours.highlight, GetParam().highlight);
  EXPECT_EQ(rig.screen.row_text(3, 1).substr(2, 3) == "old", !GetParam().page_one_cleared);
  EXPECT_EQ(rig.screen.active_page(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, Colours,
                         ::testing::Values(ColourCase{0, 1, 0, 0, false}, ColourCase{1, 1, 1, 4, false},
                                           ColourCase{2, 1, 1, 4, true}, ColourCase{3, 1, 0, 0, true},
                                           ColourCase{4, 0, 0, 0, true}, ColourCase{5, 1, 1, 4, true}));

}  // namespace
}  // namespace morb
