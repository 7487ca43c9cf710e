#include "goes/goes_config.hpp"

#include <gtest/gtest.h>

#include "console/file_access.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

using test::Rig;

// 106 bytes where every field has its own recognisable value.
std::string sample_file() {
  std::string b;
  auto w16 = [&](int v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
  };
  auto w32 = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) b += char((uint32_t(v) >> (8 * i)) & 0xFF);
  };
  w16(1);                        // 0 port
  w16(3);                        // 2 board channel
  w16(1200);                     // 4 line rate
  w16(4);                        // 6 parity
  w16(1);                        // 8 stop bits
  w16(8);                        // 10 data bits
  w16(-1);                       // 12 transmitter state
  b += "SUTRON 8004 ON DECK ";     // 14 name, 20
  b += "1234ABCD";               // 34 BATHY ID
  w16(95);                       // 42 BATHY channel
  w16(480);                      // 44 BATHY buffer space
  w32(30000);                    // 46 BATHY interval
  w32(1500);                     // 50 BATHY time
  b += "5678EF01";               // 54 MET ID
  w16(125);                      // 62 MET channel
  w16(400);                      // 64 MET buffer space
  w32(60000);                    // 66 MET interval
  w32(3000);                     // 70 MET time
  w32(990714);                   // 74 transmitter date
  w32(-1);                       // 78 transmitter time
  w16(125);                      // 82 battery
  w16(-12);                      // 84 temperature
  w16(45);                       // 86 forward power
  w16(3);                        // 88 reflected power
  w16(7);                        // 90 last error code
  w16(430);                      // 92 MET physical size
  w16(512);                      // 94 BATHY physical size
  w16(1);                        // 96 BATHY preamble
  w16(1);                        // 98 BATHY enabled
  w16(2);                        // 100 MET preamble
  w16(0);                        // 102 MET enabled
  w16(2);                        // 104 model
  return b;
}

TEST(GoesConfig, DecodesEveryFieldAtItsOffset) {
  std::string f = sample_file();
  ASSERT_EQ(f.size(), 106u);
  GoesConfig g;
  g.adopt_buffer_sizes = 1;
  decode_goes_config(reinterpret_cast<const uint8_t*>(f.data()), g);
  const GoesConfig expected{
      .port = 1, .board_channel = 3, .line_rate = 1200, .parity = 4, .stop_bits = 1, .data_bits = 8,
      .transmitter_state = -1, .model = 2, .name = "SUTRON 8004 ON DECK ",
      .slots = {MessageSlot{.id = "1234ABCD", .channel = 95, .preamble = 1, .interval = 30000, .time = 1500,
                            .enabled = 1},
                MessageSlot{.id = "5678EF01", .channel = 125, .preamble = 2, .interval = 60000, .time = 3000,
                            .enabled = 0}},
      .transmitter_date = 990714, .transmitter_time = -1, .bathy_buffer_space = 480, .met_buffer_space = 400,
      .battery = 125, .temperature = -12, .forward_power = 45, .reflected_power = 3, .last_error_code = 7,
      .met_physical_buffer_size = 430, .bathy_physical_buffer_size = 512,
      .adopt_buffer_sizes = 1,  // not in the file: kept as it was
  };
  EXPECT_TRUE(g == expected);
}

TEST(GoesConfig, ReadThenWriteReproducesTheFile) {
  Rig rig;
  rig.dir.write("CFGOES.CFG", sample_file());
  int16_t status = 5;
  status = value_of(read_goes_config(rig.morb.files, rig.morb.goes));
  ASSERT_EQ(status, 0);
  rig.morb.goes.adopt_buffer_sizes = 1;  // memory only: must not reach the file
  status = value_of(write_goes_config(rig.morb.files, rig.morb.goes));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.dir.read("CFGOES.CFG"), sample_file());
}

TEST(GoesConfig, FileLengths) {
  struct Case {
    size_t size;
    int16_t status;
  } cases[] = {{105, kEndOfFile}, {0, kEndOfFile}, {106, 0}, {107, 0}, {4096, 0}};
  for (const auto& c : cases) {
    Rig rig;
    std::string f = sample_file();
    f.resize(c.size, 'z');
    rig.dir.write("cfgoes.cfg", f);
    int16_t status = 99;
    status = value_of(read_goes_config(rig.morb.files, rig.morb.goes));
    EXPECT_EQ(status, c.status) << c.size;
    EXPECT_EQ(rig.morb.goes.model, c.status == 0 ? 2 : 0) << c.size;  // a short file changes nothing
  }
}

TEST(GoesConfig, MissingFileGivesMinusOne) {
  Rig rig;
  int16_t status = 0;
  status = value_of(read_goes_config(rig.morb.files, rig.morb.goes));
  EXPECT_EQ(status, -1);
}

TEST(GoesConfig, WriteCreatesTheFileWhenThereIsNone) {
  Rig rig;
  rig.morb.goes.model = 1;
  rig.morb.goes.name = "X";  // short text: padded with blanks in the file
  int16_t status = 9;
  status = value_of(write_goes_config(rig.morb.files, rig.morb.goes));
  EXPECT_EQ(status, 0);
  std::string f = rig.dir.read("CFGOES.CFG");
  ASSERT_EQ(f.size(), 106u);
  EXPECT_EQ(f.substr(14, 20), "X" + std::string(19, ' '));
  EXPECT_EQ(f[104], 1);
  EXPECT_EQ(f[105], 0);
}

TEST(GoesConfig, WriteIntoMissingDirectoryIsQuiet) {
  // The station directory itself is gone: nothing can be created there.
  Rig gone;
  std::string base = gone.dir.path();
  std::filesystem::remove_all(base);
  int16_t status = 0;
  status = value_of(write_goes_config(gone.morb.files, gone.morb.goes));
  EXPECT_NE(status, 0);
  EXPECT_EQ(gone.screen.row_text(12), std::string(80, ' '));  // no dialog
  std::filesystem::create_directories(base);  // for the rig's own clean-up
}

TEST(GoesConfig, BufferArithmetic) {
  struct Case {
    int16_t adopt;
    int16_t bathy_physical, met_physical;
    int32_t bathy_room, met_room;
    int16_t bathy_physical_after, met_physical_after;
    int16_t bathy_space, met_space;
    bool valid;
  } cases[] = {
      {1, 500, 426, 512, 430, 512, 430, 500, 426, true},  // adopted: the buffers count as empty
      {0, 500, 426, 480, 400, 500, 426, 480, 400, true},
      {1, 500, 426, 480, 400, 480, 400, 500, 426, true},
      {0, 512, 430, 512, 430, 512, 430, 500, 426, true},
      {0, 512, 430, 100, 2, 512, 430, 88, -2, false},
      {0, 500, 426, 501, 426, 500, 426, 501, 426, false},
      {0, 500, 426, 500, 427, 500, 426, 500, 427, false},
      // Beyond 16 bits the space is held at the limit, so it stays out of range.
      {0, -32768, 426, 32767, 0, -32768, 426, 32767, 0, false},
      {1, 0, 0, 70000, -70000, 32767, -32768, 32767, -32768, false},
  };
  for (const auto& c : cases) {
    GoesConfig g;
    g.adopt_buffer_sizes = c.adopt;
    g.bathy_physical_buffer_size = c.bathy_physical;
    g.met_physical_buffer_size = c.met_physical;
    apply_buffer_room(g, c.bathy_room, c.met_room);
    EXPECT_EQ(g.bathy_physical_buffer_size, c.bathy_physical_after) << c.bathy_room;
    EXPECT_EQ(g.met_physical_buffer_size, c.met_physical_after) << c.met_room;
    EXPECT_EQ(g.bathy_buffer_space, c.bathy_space) << c.bathy_room;
    EXPECT_EQ(g.met_buffer_space, c.met_space) << c.met_room;
    EXPECT_EQ(buffer_spaces_valid(g), c.valid) << c.bathy_room << " " << c.met_room;
  }
}

}  // namespace
}  // namespace morb
