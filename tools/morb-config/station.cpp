#include "station.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "program/startup.hpp"

namespace morb::config {

namespace {

size_t index_of(FileId file) { return size_t(file); }

// Splits text into lines without their CR LF or LF endings.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string decode_xbtmet(const std::string& bytes, XbtMetConfig& config) {
  const std::vector<std::string> lines = split_lines(bytes);
  std::array<std::string, 4> four;
  for (size_t i = 0; i < four.size() && i < lines.size(); ++i) four[i] = lines[i];
  if (lines.size() < four.size()) return fmt::format("has {} of its 4 lines", lines.size());
  if (parse_xbtmet_lines(four, config) != 0) return "line 4 holds something other than numbers in its number columns";
  return "";
}

std::string encode_xbtmet(const Station& s) {
  const std::string& old = s.raw[index_of(FileId::XbtMet)];
  const std::string eol = old.empty() || old.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  std::vector<std::string> lines = split_lines(old);
  const auto fresh = xbtmet_lines(s.xbtmet);
  // A line whose fields read the same stays byte for byte as it was.
  XbtMetConfig before;
  const bool readable = decode_xbtmet(old, before).empty();
  const auto previous = xbtmet_lines(before);
  lines.resize(std::max(lines.size(), fresh.size()));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i < fresh.size() && !(readable && previous[i] == fresh[i])) lines[i] = fresh[i];
    out += lines[i] + eol;
  }
  return out;
}

template <size_t N>
std::string with_tail(const std::array<uint8_t, N>& record, const std::string& old) {
  std::string out(record.begin(), record.end());
  if (old.size() > N) out += old.substr(N);
  return out;
}

}  // namespace

const char* file_name(FileId file) {
  switch (file) {
    case FileId::System: return "CFSYS.CFG";
    case FileId::Goes: return "CFGOES.CFG";
    case FileId::Gps: return "CFGPS.CFG";
    case FileId::Bufrs: return "bufrs.cfg";
    case FileId::XbtMet: return "xbtmet.cfg";
    case FileId::Install: return "install.cfg";
  }
  return "";
}

std::optional<FileId> file_by_name(const std::string& name) {
  for (FileId f : kFiles)
    if (strcasecmp(name.c_str(), file_name(f)) == 0) return f;
  return std::nullopt;
}

size_t record_size(FileId file) {
  switch (file) {
    case FileId::System: return kSystemConfigBytes;
    case FileId::Goes: return kGoesConfigFileSize;
    case FileId::Gps: return kGpsConfigFileSize;
    default: return 0;
  }
}

std::string decode_file(FileId file, const std::string& bytes, Station& s) {
  const size_t need = record_size(file);
  if (bytes.size() < need) return fmt::format("{} bytes, the program needs {}", bytes.size(), need);
  s.raw[index_of(file)] = bytes;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  switch (file) {
    case FileId::System:
      decode_system_config(std::string_view(bytes).substr(0, need), s.leading_word, s.system);
      return "";
    case FileId::Goes: decode_goes_config(data, s.goes); return "";
    case FileId::Gps: decode_gps_config(data, s.gps); return "";
    case FileId::Bufrs:
      s.bufrs.reset();
      apply_bufrs_bytes(bytes, s.bufrs);
      return "";
    case FileId::XbtMet: return decode_xbtmet(bytes, s.xbtmet);
    case FileId::Install:
      s.install = bytes;
      return bytes.empty() ? "is empty: its first character names the installation drive" : "";
  }
  return "";
}

std::string encode_file(FileId file, const Station& s) {
  const std::string& old = s.raw[index_of(file)];
  switch (file) {
    case FileId::System: {
      std::string out = encode_system_config(s.leading_word, s.system);
      if (old.size() > out.size()) out += old.substr(out.size());
      return out;
    }
    case FileId::Goes: return with_tail(encode_goes_config(s.goes), old);
    case FileId::Gps: return with_tail(encode_gps_config(s.gps), old);
    case FileId::Bufrs: return encode_bufrs_bytes(s.bufrs);
    case FileId::XbtMet: return encode_xbtmet(s);
    case FileId::Install: return s.install;
  }
  return "";
}

std::optional<std::string> read_bytes(const std::string& path, int& error_number) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error_number = errno;
    return std::nullopt;
  }
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::array<std::string, 4> xbtmet_lines(const XbtMetConfig& c) {
  auto fit = [](const std::string& text, size_t width) {
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
  };
  return {fit(c.data_dir, kDirectoryTextLength), fit(c.ascii_dir, kDirectoryTextLength),
          fit(c.third_dir, kDirectoryTextLength),
          fmt::format("{}{:>4}{:>4}{:>6}{:>3}{}", fit(c.text_e, 14), c.value_a, c.value_b, c.value_c,
                      c.value_d, fit(c.text_f, 6))};
}

}  // namespace morb::config
