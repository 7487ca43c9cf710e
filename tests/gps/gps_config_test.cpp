/*
 * Checks how the 40 bytes of CFGPS.CFG become the GPS settings record, and that encoding the
 * record gives the same bytes back. Each test writes a file into the rig's directory, reads it
 * through the fixture's wrapper and compares status and fields. A failed read must leave the
 * record as it was and the screen untouched.
 */
#include "gps/gps_config.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/file_access.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

// Low byte first: 4800 is 0x12C0 and gives C0 12; -1 gives FF FF.
std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// Kind 2 on port 0, 4800 bit/s, no parity, 1 stop bit, 8 data bits, card base
// 0x2F0; the name asks for RMC (characters 10-12) and ZDA (16-18).
std::string cfgps_bytes() {
  // Eight words make 16 bytes, the name 20 and the reserved tail 4, 40 in all. The tests below
  // patch by these offsets: kind at 0, card base at 14, name at 16.
  return le16(2) + le16(0) + le16(0) + le16(4800) + le16(4) + le16(1) + le16(8) + le16(0x2F0) +
         "NMEA rcv RMC   ZDA  " + std::string("\x01\x02\xFE\xFF", 4);
}

class ReadGpsConfig : public ::testing::Test {
 protected:
  // Into the program's record, the status as the driver sees it.
  void read_gps_config(Morb& into, int16_t& result) {
    // Starts from the caller's value, so the 99 set beforehand shows whether the read wrote a
    // status at all.
    Status s = status_of(result);
    // The qualifier is needed because the fixture's method of the same name hides the free
    // function.
    morb::read_gps_config(into.files, into.gps, s);
    result = value_of(s);
  }
  test::Rig rig;
  Morb& m = rig.morb;
  int16_t status = 99;
};

TEST_F(ReadGpsConfig, FortyBytesIntoTheRecordAndThePortFlagLeftAlone) {
  ASSERT_EQ(cfgps_bytes().size(), kGpsConfigFileSize);
  rig.dir.write("CFGPS.CFG", cfgps_bytes());
  // The flag has no place in the file, so a read must not reset it.
  m.gps.gps_port_open = true;
  read_gps_config(m, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m.gps.gps_kind, 2);
  EXPECT_EQ(m.gps.gps_port, 0);
  EXPECT_EQ(m.gps.gps_board_channel, 0);
  EXPECT_EQ(m.gps.gps_rate, 4800);
  EXPECT_EQ(m.gps.gps_parity, 4);
  EXPECT_EQ(m.gps.gps_stop_bits, 1);
  EXPECT_EQ(m.gps.gps_data_bits, 8);
  EXPECT_EQ(m.gps.gps_card_base, 0x2F0);
  EXPECT_EQ(m.gps.gps_name, "NMEA rcv RMC   ZDA  ");
  EXPECT_EQ(m.gps.gps_name.substr(9, 3), "RMC");
  EXPECT_EQ(m.gps.gps_name.substr(15, 3), "ZDA");
  EXPECT_EQ(m.gps.reserved, std::string("\x01\x02\xFE\xFF", 4));
  EXPECT_TRUE(m.gps.gps_port_open);
  // Written back, the record gives the same bytes.
  const auto encoded = encode_gps_config(m.gps);
  EXPECT_EQ(std::string(encoded.begin(), encoded.end()), cfgps_bytes());
}

TEST_F(ReadGpsConfig, ALongerFileGivesItsFirstFortyBytes) {
  rig.dir.write("CFGPS.CFG", cfgps_bytes() + le16(7) + "trailing");
  read_gps_config(m, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m.gps.gps_rate, 4800);
  EXPECT_EQ(m.gps.reserved, std::string("\x01\x02\xFE\xFF", 4));
}

TEST_F(ReadGpsConfig, NegativeWordsAndNamesAsStored) {
  std::string bytes = cfgps_bytes();
  bytes.replace(0, 2, le16(-1));
  bytes.replace(14, 2, le16(0x8300));  // a card base above 0x7FFF reads negative
  // The explicit length 10 keeps the leading zero byte, which would otherwise end the literal at
  // once.
  bytes.replace(16, 20, std::string("\0GPS\tname\xE9", 10) + std::string(10, '\0'));
  rig.dir.write("CFGPS.CFG", bytes);
  read_gps_config(m, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m.gps.gps_kind, -1);
  EXPECT_EQ(m.gps.gps_card_base, int16_t(0x8300));
  EXPECT_EQ(m.gps.gps_name, std::string("\0GPS\tname\xE9", 10) + std::string(10, '\0'));
}

TEST_F(ReadGpsConfig, TheNameAsDosWroteItInAnyCase) {
  rig.dir.write("cfgps.cfg", cfgps_bytes());
  read_gps_config(m, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m.gps.gps_kind, 2);
}

TEST_F(ReadGpsConfig, MissingOrShortFileFailsAndKeepsTheRecord) {
  const GpsConfig before = m.gps;
  read_gps_config(m, status);
  EXPECT_EQ(status, -1);  // does not exist
  EXPECT_EQ(m.gps.gps_kind, before.gps_kind);
  EXPECT_EQ(m.gps.gps_name, before.gps_name);

  // One byte short. The kind in these bytes is 2, so the zero found below proves that no part was
  // stored.
  rig.dir.write("CFGPS.CFG", cfgps_bytes().substr(0, 39));
  status = 99;
  read_gps_config(m, status);
  EXPECT_EQ(status, kEndOfFile);
  EXPECT_NE(status, 0);
  EXPECT_EQ(m.gps.gps_kind, 0);  // all zero, as at program start
  EXPECT_EQ(m.gps.gps_rate, 0);
  EXPECT_EQ(m.gps.gps_name, std::string(kGpsNameLength, '\0'));
  EXPECT_EQ(rig.screen.dump(), ScreenBuffer().dump());  // quiet: the driver decides
}

}  // namespace
}  // namespace morb
