#include "reports/message_config.hpp"

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "devices/file_system.hpp"
#include "devices/le_bytes.hpp"
#include "console/file_access.hpp"
#include "devices/dos_paths.hpp"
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

std::optional<int16_t> message_type_kind(int32_t message_type) {
  if (message_type < kMessageTypeMet || message_type == MISSING_INT) return std::nullopt;
  return int16_t(uint32_t(message_type - 7) & 0xFFFF);
}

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

ReportValues read_bufrs_config(DosPaths& paths, ReportValues values) {
  std::string path = paths.resolve("bufrs.cfg");
  if (path.empty()) return values;
  FileSystem& fs = paths.files();
  int error = 0;
  std::unique_ptr<File> file = fs.open(path, OpenMode::kReadWriteCreate, error, 0666);
  // The file is only read: one we may not write to still gives its values.
  if (!file && (error == EACCES || error == EROFS || error == EPERM)) file = fs.open(path, OpenMode::kRead, error);
  if (!file) return values;
  // Far more than any set-up program writes; a larger file is read that far.
  // What a read error leaves is what was read before it.
  constexpr size_t kMaxBufrsBytes = size_t(1) << 20;
  std::string bytes;
  read_up_to(*file, 0, kMaxBufrsBytes, bytes);
  apply_bufrs_bytes(bytes, values);
  return values;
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

XbtMetRead read_xbtmet_config(FileAccess& files, const XbtMetConfig& config) {
  XbtMetRead read{.config = config};
  FileChannel channel;
  std::string name = "xbtmet.cfg";
  const OpenedFile opened = open_file(files, file_kind::kText, name, read.status, "OLD", false, channel);
  read.status = opened.status;
  if (opened.open) {
    std::array<std::string, 4> lines;
    for (auto& line : lines)
      if ((read.status = channel.read_line(line)) != 0) break;
    if (read.status == 0) read.status = parse_xbtmet_lines(lines, read.config);
    check_read(files, "xbtmet.cfg", read.status);
  }
  return read;
}

char install_drive_letter(DosPaths& paths, int index) {
  if (index < 0 || index > 2) return 0;
  std::string path = paths.resolve("install.cfg");
  if (path.empty()) return 0;
  int error = 0;
  std::unique_ptr<File> file = paths.files().open(path, OpenMode::kRead, error);
  std::string bytes;
  if (!file || read_up_to(*file, 0, 3, bytes) != 0 || bytes.size() <= size_t(index)) return 0;
  char c = bytes[size_t(index)];
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace morb
