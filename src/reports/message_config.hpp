#pragma once
// ReportValues, XbtMetConfig and the message configuration files: bufrs.cfg
// (report values and texts by number, written by other programs of the suite),
// xbtmet.cfg (the data directories) and install.cfg (the installation drive).
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morb {

class DosPaths;
struct FileAccess;

// The no-value marks: of a report value, and of a 32-bit real field.
constexpr int32_t MISSING_INT = 2147483647;
constexpr float MISSING_REAL = std::bit_cast<float>(uint32_t{0x4F000000});

constexpr int kReportValueCount = 370;
constexpr int kReportTextCount = 32;
constexpr size_t kReportTextLength = 64;

// Report values with a meaning fixed before any composer runs.
constexpr int kMessageTypeValue = 47;     // 8 MET, 9 BATHY, 10 TESAC
constexpr int kRequestedDropValue = 364;  // number of the XBT drop to send
constexpr int kCallSignText = 0;

constexpr int32_t kMessageTypeMet = 8;
constexpr int32_t kMessageTypeBathy = 9;
constexpr int32_t kMessageTypeTesac = 10;

// The report kind selector 0 takes from a message type: the low 16 bits of
// type - 7 (8 MET = 1, 9 BATHY = 2, 10 TESAC = 3; another kind composes
// nothing); nullopt when it refuses to send (a type below 8, or missing).
std::optional<int16_t> message_type_kind(int32_t message_type);

// The values and texts all report composers read, by 0-based number.
struct ReportValues {
  std::array<int32_t, kReportValueCount> values;
  std::array<std::string, kReportTextCount> texts;  // 64 characters each, blank-padded

  ReportValues() { reset(); }
  void reset() {
    values.fill(MISSING_INT);
    texts.fill(std::string(kReportTextLength, ' '));
  }
  // Sets text k to s, blank-padded (or cut) to 64 characters.
  void set_text(int k, std::string_view s) {
    std::string t(s.substr(0, kReportTextLength));
    t.resize(kReportTextLength, ' ');
    texts[size_t(k)] = std::move(t);
  }

  int32_t& message_type() { return values[kMessageTypeValue]; }
  int32_t message_type() const { return values[kMessageTypeValue]; }
  int32_t requested_drop() const { return values[kRequestedDropValue]; }
  const std::string& call_sign() const { return texts[kCallSignText]; }
};

// xbtmet.cfg. Only the two directories are used by this program; the rest is
// kept as read. Directory texts are 50 characters, blank-padded; the data
// directory must end with a backslash, a blank ASCII directory means the root of
// the installation drive.
constexpr size_t kDirectoryTextLength = 50;
struct XbtMetConfig {
  int32_t value_c = 0;
  int16_t value_a = 0;
  int16_t value_b = 0;  // the drop lookup reuses this as its record counter
  int16_t value_d = 0;
  std::string data_dir = std::string(kDirectoryTextLength, ' ');
  std::string ascii_dir = std::string(kDirectoryTextLength, ' ');
  std::string third_dir = std::string(kDirectoryTextLength, ' ');
  std::string text_e = std::string(14, ' ');
  std::string text_f = std::string(6, ' ');
};

// Applies the bytes of a bufrs.cfg to values: section 1 of 6-byte records (16-bit
// index, 32-bit value) up to an index above 370, then section 2 of 32-byte
// records (16-bit index, 30 characters). A short remainder is ignored; so are
// records whose index lies outside the values or texts (negative, or 370 in
// section 1, or beyond 31 in section 2).
void apply_bufrs_bytes(std::string_view bytes, ReportValues& values);

// The bytes of a bufrs.cfg that apply_bufrs_bytes reads back as values: a record
// for every value that is not MISSING_INT, in index order, the end record, then a
// record for every text that is not blank (its first 30 characters). Empty when
// there is nothing to give, like the file the program creates.
std::string encode_bufrs_bytes(const ReportValues& values);

// Reads bufrs.cfg from the current directory over values, creating an empty
// file when there is none (so the values keep their no-value marks).
ReportValues read_bufrs_config(DosPaths& paths, ReportValues values);

// Parses the four fixed-column lines of xbtmet.cfg; a line shorter than its
// fields reads as padded with blanks. status 0, or a read status: kEndOfFile when
// lines are missing, EINVAL when a number field holds something else.
int16_t parse_xbtmet_lines(const std::array<std::string, 4>& lines, XbtMetConfig& config);

// xbtmet.cfg as read over config (kept as it was where the file gives
// nothing): status 0, the open status (-1 when the file is missing), or the
// read status after the error dialog has shown it.
struct XbtMetRead {
  int16_t status = 0;
  XbtMetConfig config;
};
XbtMetRead read_xbtmet_config(FileAccess& files, const XbtMetConfig& config);

// The character at position index (0 = first) of the first 3 bytes of
// install.cfg, upper-cased when it is a lower-case letter; 0 when the file is
// missing or shorter.
char install_drive_letter(DosPaths& paths, int index);

}  // namespace morb
