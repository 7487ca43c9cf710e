#include "program/startup.hpp"

#include "devices/file_system.hpp"
#include "console/file_access.hpp"
#include "program/morb.hpp"
#include "console/prompts.hpp"

namespace morb {

namespace {
constexpr std::string_view kSystemConfigName = "CFSYS.CFG";
}

std::string get_command_tail(std::string_view tail) {
  std::string text(kSelectorLength, ' ');
  size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return text;
  // A DOS tail never exceeded 127 characters; a longer Linux command line is
  // simply cut to the selector's length.
  std::string_view rest = tail.substr(first);
  text.replace(0, std::min(rest.size(), text.size()), rest.substr(0, text.size()));
  return text;
}

void text_upper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

std::string encode_system_config(int16_t leading_word, const SystemConfig& system) {
  std::string bytes;
  auto put = [&](int16_t w) {
    bytes += char(uint16_t(w) & 0xFF);
    bytes += char(uint16_t(w) >> 8);
  };
  put(leading_word);
  for (int16_t w : system.words) put(w);
  return bytes;
}

void decode_system_config(std::string_view bytes, int16_t& leading_word, SystemConfig& system) {
  auto word = [&](size_t i) {
    return int16_t(uint8_t(bytes[2 * i]) | (uint16_t(uint8_t(bytes[2 * i + 1])) << 8));
  };
  const size_t words = bytes.size() / 2;
  if (words > 0) leading_word = word(0);
  for (size_t k = 1; k < words && k <= system.words.size(); ++k) system.words[k - 1] = word(k);
}

std::string encode_system_config(const Morb& m) { return encode_system_config(m.cfsys_leading_word, m.system); }

void decode_system_config(Morb& m, std::string_view bytes) {
  decode_system_config(bytes, m.cfsys_leading_word, m.system);
}

Status read_system_config(Morb& m) {
  FileChannel file;
  std::string name(kSystemConfigName);
  if (!open_file(m.files, file_kind::kBinary, name, 0, "OLD", false, file).open) return kSystemConfigNotOpened;
  std::string bytes;
  int16_t status = int16_t(read_up_to(file.file(), 0, kSystemConfigBytes, bytes));
  if (status == 0 && bytes.size() < kSystemConfigBytes) status = kEndOfFile;
  // What was read stays, as the old run-time left it; only whole words count.
  decode_system_config(m, std::string_view(bytes).substr(0, bytes.size() & ~size_t(1)));
  file.close();
  return status_of(status);
}

Status write_system_config(Morb& m) {
  const std::string path = m.pf.paths.resolve(kSystemConfigName);
  bool created = false;
  const auto status = int16_t(m.pf.paths.files().replace(path, encode_system_config(m), created));
  check_replace(m.files, kSystemConfigName, status, created);
  return status_of(status);
}

void startup(Morb& m, std::string_view tail) {
  std::string& arg = m.work_selector;
  arg = get_command_tail(tail);
  const bool tolerate_missing = arg[0] == 'F';
  text_upper(arg);
  const std::string device = arg.substr(2, 3);
  m.console.trace.open(device == "CON"   ? ChannelDevice::Screen
               : device == "PRN" ? ChannelDevice::Printer
                                 : ChannelDevice::Null);
  arg.replace(1, std::string::npos, kSelectorLength - 1, ' ');

  if (!ok(read_system_config(m)) && !tolerate_missing) config_missing_stop(m.files, kSystemConfigName);
  m.com.com_set_board_base(m.system.board_base());

  m.console.colours.fg = 7;
  m.console.colours.bg = 0;
  m.pf.screen.clear_colours(m.console.colours.fg, m.console.colours.bg);
  const int display = m.system.display_type();
  if (m.system.colour_enabled() != 0 && display != 0 && display != 3) {
    m.console.colours.bg = 1;
    m.console.colours.highlight = 4;
  } else {
    m.console.colours.highlight = m.console.colours.bg;
  }
  if (display > 1) {
    m.pf.screen.set_page(1);
    m.pf.screen.clear();
    m.pf.screen.set_page(0);
  }
}

}  // namespace morb
