#include "reports/message_config.hpp"

#include <gtest/gtest.h>


#include "console/file_access.hpp"
#include "reports/data_fixtures.hpp"
#include "program/report_steps.hpp"

namespace morb {
namespace {

using test::Rig;

using test::bufrs_text;
using test::bufrs_value;

const std::string kEnd = bufrs_value(9999, 0);

TEST(BufrsConfig, BothSectionsAndTheEndRecord) {
  ReportValues v;
  apply_bufrs_bytes(bufrs_value(47, 9) + bufrs_value(364, 23) + kEnd + bufrs_text(0, "CALLSIGN"), v);
  EXPECT_EQ(v.message_type(), 9);
  EXPECT_EQ(v.requested_drop(), 23);
  EXPECT_EQ(v.call_sign(), "CALLSIGN" + std::string(56, ' '));
  for (int i = 0; i < kReportValueCount; ++i)
    if (i != 47 && i != 364) {
      EXPECT_EQ(v.values[size_t(i)], MISSING_INT) << i;
    }
  for (int k = 1; k < kReportTextCount; ++k) EXPECT_EQ(v.texts[size_t(k)], std::string(64, ' ')) << k;
}

TEST(BufrsConfig, WrittenInIndexOrderAndReadBack) {
  ReportValues v;
  EXPECT_EQ(encode_bufrs_bytes(v), "");  // nothing to give: the empty file the program makes
  v.values[364] = 23;
  v.values[47] = 9;
  v.set_text(5, "TEXT FIVE");
  v.set_text(0, "KAOU");
  EXPECT_EQ(encode_bufrs_bytes(v), bufrs_value(47, 9) + bufrs_value(364, 23) + kEnd + bufrs_text(0, "KAOU") +
                                       bufrs_text(5, "TEXT FIVE"));
  ReportValues back;
  apply_bufrs_bytes(encode_bufrs_bytes(v), back);
  EXPECT_EQ(back.values, v.values);
  EXPECT_EQ(back.texts, v.texts);
  ReportValues texts_only;
  texts_only.set_text(31, "LAST");
  EXPECT_EQ(encode_bufrs_bytes(texts_only), kEnd + bufrs_text(31, "LAST"));
}

TEST(BufrsConfig, RecordRules) {
  struct Case {
    const char* legend;
    std::string bytes;
    int value_index;
    int32_t value;
    int text_index;
    std::string text30;  // "" = text stays blank
  } cases[] = {
      {"later record overwrites", bufrs_value(10, 1) + bufrs_value(10, 2) + kEnd, 10, 2, 0, ""},
      {"index 370 neither ends section 1 nor stores",
       bufrs_value(370, 5) + bufrs_value(11, 6) + kEnd, 11, 6, 0, ""},
      {"index 371 ends section 1", bufrs_value(371, 0) + bufrs_text(3, "ABC"), 371, 0, 3, "ABC"},
      {"negative index is ignored", bufrs_value(-1, 5) + bufrs_value(0, 7) + kEnd, 0, 7, 0, ""},
      {"short remainder of section 1 ignored", bufrs_value(5, 55) + std::string(5, '\x01'), 5, 55, 0, ""},
      {"short remainder of section 2 ignored", kEnd + bufrs_text(2, "XY") + std::string(31, 'Q'), -1, 0, 2,
       "XY"},
      {"text index beyond 31 ignored", kEnd + bufrs_text(32, "NO") + bufrs_text(31, "YES"), -1, 0, 31, "YES"},
      {"text keeps every byte", kEnd + bufrs_text(4, std::string("A\0\x01\xff", 4)), -1, 0, 4,
       std::string("A\0\x01\xff", 4)},
  };
  for (const auto& c : cases) {
    ReportValues v;
    apply_bufrs_bytes(c.bytes, v);
    if (c.value_index >= 0 && c.value_index < kReportValueCount) {
      EXPECT_EQ(v.values[size_t(c.value_index)], c.value) << c.legend;
    }
    if (!c.text30.empty()) {
      std::string expected = c.text30;
      expected.resize(30, ' ');
      EXPECT_EQ(v.texts[size_t(c.text_index)], expected + std::string(34, ' ')) << c.legend;
    }
  }
}

TEST(BufrsConfig, WithoutEndRecordTextRecordsReadAsValueRecords) {
  ReportValues v;
  // 32 bytes: index 2, then "ABCD..." - read as six-byte records instead.
  std::string bytes = bufrs_text(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  apply_bufrs_bytes(bytes, v);
  int32_t abcd;
  std::memcpy(&abcd, "ABCD", 4);
  EXPECT_EQ(v.values[2], abcd);
  EXPECT_EQ(v.texts[2], std::string(64, ' '));
}

TEST(BufrsConfig, FileIsCreatedEmptyWhenMissing) {
  Rig rig;
  rig.morb.report.values[5] = 1;
  init_report_values(rig.morb);
  EXPECT_EQ(rig.morb.report.values[5], MISSING_INT);
  read_bufrs_config(rig.morb);
  EXPECT_TRUE(rig.dir.exists("bufrs.cfg"));
  EXPECT_EQ(rig.dir.read("bufrs.cfg"), "");
  EXPECT_EQ(rig.morb.report.message_type(), MISSING_INT);

  rig.dir.write("bufrs.cfg", bufrs_value(47, 8) + kEnd + bufrs_text(0, "DBBH"));
  read_bufrs_config(rig.morb);
  EXPECT_EQ(rig.morb.report.message_type(), 8);
  EXPECT_EQ(rig.morb.report.call_sign().substr(0, 5), "DBBH ");
}

TEST(BufrsConfig, DosCaseNameAndReadOnlyFile) {
  Rig rig;
  rig.dir.write("BUFRS.CFG", bufrs_value(47, 10) + kEnd);  // DOS case
  chmod(rig.dir.file("BUFRS.CFG").c_str(), 0444);
  read_bufrs_config(rig.morb);
  EXPECT_EQ(rig.morb.report.message_type(), 10);
}

std::array<std::string, 4> lines(std::string l1, std::string l2, std::string l3, std::string l4) {
  return {l1, l2, l3, l4};
}

TEST(XbtMetConfig, FixedColumns) {
  XbtMetConfig c;
  //                 1234567890123456789012345678901234567
  std::string l4 = "TEXT-E-14CHARS  12 -34123456999FFFFFF and more";
  ASSERT_EQ(parse_xbtmet_lines(lines("C:\\DATA\\", "", std::string(60, 'x'), l4), c), 0);
  EXPECT_EQ(c.data_dir, "C:\\DATA\\" + std::string(42, ' '));
  EXPECT_EQ(c.ascii_dir, std::string(50, ' '));
  EXPECT_EQ(c.third_dir, std::string(50, 'x'));  // cut at 50
  EXPECT_EQ(c.text_e, "TEXT-E-14CHARS");
  EXPECT_EQ(c.value_a, 12);
  EXPECT_EQ(c.value_b, -34);
  EXPECT_EQ(c.value_c, 123456);
  EXPECT_EQ(c.value_d, 999);
  EXPECT_EQ(c.text_f, "FFFFFF");
}

TEST(XbtMetConfig, ShortFourthLineReadsAsBlanks) {
  XbtMetConfig c;
  ASSERT_EQ(parse_xbtmet_lines(lines("D:\\X\\", "E:\\A\\", "", "ab"), c), 0);
  EXPECT_EQ(c.text_e, "ab" + std::string(12, ' '));
  EXPECT_EQ(c.value_a, 0);
  EXPECT_EQ(c.value_c, 0);
  EXPECT_EQ(c.text_f, std::string(6, ' '));
  EXPECT_EQ(c.ascii_dir.substr(0, 6), "E:\\A\\ ");
}

TEST(XbtMetConfig, NumberFieldWithLettersIsAReadError) {
  XbtMetConfig c;
  c.data_dir = "unchanged";
  EXPECT_EQ(parse_xbtmet_lines(lines("C:\\D\\", "", "", std::string(14, ' ') + "12ab"), c), EINVAL);
  EXPECT_EQ(c.data_dir, "unchanged");
}

TEST(XbtMetConfig, ReadsTheFileWithDosLineEnds) {
  Rig rig;
  rig.dir.write("XBTMET.CFG", "C:\\SHIP\\DATA\\\r\n\r\n\r\nNAME             1   2     3  4F\r\n\x1a");
  rig.dir.write("install.cfg", "d:\r\n");
  int16_t status = 99;
  status = value_of(read_xbtmet_config(rig.morb));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.morb.xbtmet.data_dir, "C:\\SHIP\\DATA\\" + std::string(37, ' '));
  EXPECT_EQ(rig.morb.xbtmet.value_c, 3);
  EXPECT_EQ(rig.morb.install_drive, 'D');
}

TEST(XbtMetConfig, MissingFileGivesMinusOne) {
  Rig rig;
  int16_t status = 0;
  status = value_of(read_xbtmet_config(rig.morb));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(rig.screen.row_text(12), std::string(80, ' '));  // quiet: no dialog
}

TEST(XbtMetConfig, MissingLineShowsTheErrorDialog) {
  Rig rig;
  rig.dir.write("xbtmet.cfg", "C:\\DATA\\\n\n");
  rig.keyboard.type("N\r");  // do not end the program
  int16_t status = 0;
  status = value_of(read_xbtmet_config(rig.morb));
  EXPECT_EQ(status, kEndOfFile);
  EXPECT_NE(rig.screen.row_text(12).find("reading  xbtmet.cfg"), std::string::npos);
  EXPECT_EQ(rig.keyboard.left(), 0u);
}

TEST(InstallDrive, LetterByPosition) {
  Rig rig;
  EXPECT_EQ(install_drive_letter(rig.morb.pf.paths, 0), 0);  // missing file
  rig.dir.write("install.cfg", "c:x-tail");
  EXPECT_EQ(install_drive_letter(rig.morb.pf.paths, 0), 'C');
  EXPECT_EQ(install_drive_letter(rig.morb.pf.paths, 1), ':');
  EXPECT_EQ(install_drive_letter(rig.morb.pf.paths, 2), 'X');  // only the first 3 bytes count
  EXPECT_EQ(install_drive_letter(rig.morb.pf.paths, 3), 0);
  rig.dir.write("install.cfg", "e");
  EXPECT_EQ(install_drive_letter(rig.morb.pf.paths, 0), 'E');
  EXPECT_EQ(install_drive_letter(rig.morb.pf.paths, 1), 0);
}

TEST(InstallDrive, MissingOrOddInstallCfgKeepsTheDrive) {
  Rig rig;
  rig.dir.write("xbtmet.cfg", "C:\\D\\\n\n\n\n");
  int16_t status = 0;
  for (const char* content : {"", "\0", "1:\\"}) {
    rig.dir.write("install.cfg", content);
    status = value_of(read_xbtmet_config(rig.morb));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rig.morb.install_drive, 'C') << content;
  }
}

}  // namespace
}  // namespace morb
