#include "reports/message_config.hpp"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "devices/le_bytes.hpp"
#include "console/file_access.hpp"
#include "program/morb.hpp"
#include "base/number_fields.hpp"

namespace morb {

namespace {

constexpr size_t kValueRecordSize = 6;
constexpr size_t kTextRecordSize = 32;
constexpr size_t kBufrsTextLength = 30;
constexpr int16_t kEndOfValuesAbove = 370;
// The end record the suite's programs write (any index above 370 ends section 1).
constexpr int16_t kEndOfBufrsValues = 9999;

int16_t le16(const char* p) {
  int16_t v = 0;
  LeReader(std::span(reinterpret_cast<const uint8_t*>(p), 2)).i16(v);
  return v;
}
int32_t le32(const char* p) {
  int32_t v = 0;
  LeReader(std::span(reinterpret_cast<const uint8_t*>(p), 4)).i32(v);
  return v;
}

// Columns first..first+width-1 (1-based) of a line, padded with blanks.
std::string columns(const std::string& line, size_t first, size_t width) {
  std::string s = first - 1 < line.size() ? line.substr(first - 1, width) : std::string();
  s.resize(width, ' ');
  return s;
}

}  // namespace

void init_report_values(Morb& m) { m.report.reset(); }

void apply_bufrs_bytes(std::string_view bytes, ReportValues& values) {
  size_t pos = 0;
  while (bytes.size() - pos >= kValueRecordSize) {
    int16_t index = le16(bytes.data() + pos);
    int32_t value = le32(bytes.data() + pos + 2);
    pos += kValueRecordSize;
    if (index > kEndOfValuesAbove) break;
    if (index >= 0 && index < kReportValueCount) values.values[size_t(index)] = value;
  }
  while (bytes.size() - pos >= kTextRecordSize) {
    int16_t index = le16(bytes.data() + pos);
    if (index >= 0 && index < kReportTextCount) values.set_text(index, bytes.substr(pos + 2, kBufrsTextLength));
    pos += kTextRecordSize;
  }
}

std::string encode_bufrs_bytes(const ReportValues& values) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  for (int i = 0; i < kReportValueCount; ++i)
    if (values.values[size_t(i)] != MISSING_INT) {
      w.i16(int16_t(i));
      w.i32(values.values[size_t(i)]);
    }
  const size_t texts_at = out.size();
  for (int k = 0; k < kReportTextCount; ++k)
    if (values.texts[size_t(k)].find_first_not_of(' ') != std::string::npos) {
      w.i16(int16_t(k));
      w.text(values.texts[size_t(k)].substr(0, kBufrsTextLength), kBufrsTextLength);
    }
  if (out.empty()) return "";
  // The end record goes between the two sections.
  std::vector<uint8_t> end;
  LeWriter e(end);
  e.i16(kEndOfBufrsValues);
  e.i32(0);
  out.insert(out.begin() + std::ptrdiff_t(texts_at), end.begin(), end.end());
  return std::string(out.begin(), out.end());
}

void read_bufrs_config(Morb& m) {
  std::string path = m.pf.paths.resolve("bufrs.cfg");
  if (path.empty()) return;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // The file is only read: one we may not write to still gives its values.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // Far more than any set-up program writes; a larger file is read that far.
  constexpr size_t kMaxBufrsBytes = size_t(1) << 20;
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < kMaxBufrsBytes) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, kMaxBufrsBytes - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  apply_bufrs_bytes(bytes, m.report);
}

int16_t parse_xbtmet_lines(const std::array<std::string, 4>& lines, XbtMetConfig& config) {
  const std::string& l4 = lines[3];
  int32_t a = 0, b = 0, c = 0, d = 0;
  if (!read_int_field(columns(l4, 15, 4), a) || !read_int_field(columns(l4, 19, 4), b) ||
      !read_int_field(columns(l4, 23, 6), c) || !read_int_field(columns(l4, 29, 3), d))
    return EINVAL;
  config.data_dir = columns(lines[0], 1, kDirectoryTextLength);
  config.ascii_dir = columns(lines[1], 1, kDirectoryTextLength);
  config.third_dir = columns(lines[2], 1, kDirectoryTextLength);
  config.text_e = columns(l4, 1, 14);
  config.value_a = int16_t(a);  // four columns always fit 16 bits
  config.value_b = int16_t(b);
  config.value_c = c;
  config.value_d = int16_t(d);
  config.text_f = columns(l4, 32, 6);
  return 0;
}

void read_xbtmet_config(Morb& m, int16_t& status) {
  FileChannel channel;
  std::string name = "xbtmet.cfg";
  if (open_file(m.files, file_kind::kText, name, status, "OLD", false, channel)) {
    std::array<std::string, 4> lines;
    status = 0;
    for (auto& line : lines)
      if ((status = channel.read_line(line)) != 0) break;
    if (status == 0) status = parse_xbtmet_lines(lines, m.xbtmet);
    check_read(m.files, "xbtmet.cfg", status);
    channel.close();
  }
  // The installation drive is needed for the same paths. A missing install.cfg, or
  // one that does not begin with a letter, leaves the drive as it was (C: unless
  // set otherwise): any other byte would not name a drive.
  if (char drive = install_drive_letter(m, 0); drive >= 'A' && drive <= 'Z') m.install_drive = drive;
}

char install_drive_letter(Morb& m, int index) {
  if (index < 0 || index > 2) return 0;
  std::string path = m.pf.paths.resolve("install.cfg");
  if (path.empty()) return 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char bytes[3];
  ssize_t n;
  do n = ::read(fd, bytes, sizeof bytes);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= index) return 0;
  char c = bytes[index];
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace morb
