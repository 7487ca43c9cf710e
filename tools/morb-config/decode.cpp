// morb-config decode: a report decoded as a centre ashore reads it, one group a
// line, from the command line, standard input or the station's transmission log.
#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/transmission_log.hpp"
#include "commands.hpp"
#include "devices/terminal_text.hpp"
#include "reports/report_decoder.hpp"
#include "station_dir.hpp"

namespace morb::config {

namespace {

constexpr const char* kDecodeUsage =
    "Usage: morb-config decode TEXT...\n"
    "       morb-config decode -            (the report on standard input)\n"
    "       morb-config decode --log N [DIR] (the Nth line of DIR's transmission log, 1 the first)\n";

// The text of line n (1 the first) of the station's log; a line for err and
// status 1 when there is none.
bool log_entry(const std::string& dir, size_t n, std::string& text, std::ostream& err) {
  const std::string path = station_path(dir, std::string(kTransmissionLogName));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << fmt::format("morb-config: {} can not be read\n", path);
    return false;
  }
  size_t count = 0;
  for (std::string line; std::getline(in, line);) {
    if (++count != n) continue;
    if (auto logged = logged_text(line)) {
      text = *logged;
      return true;
    }
    err << fmt::format("morb-config: line {} of {} holds no report text\n", n, path);
    return false;
  }
  err << fmt::format("morb-config: {} has {} lines, no line {}\n", path, count, n);
  return false;
}

}  // namespace

int decode_command(const Args& args, std::ostream& out, std::ostream& err) {
  std::string text;
  if (args.empty()) {
    err << kDecodeUsage;
    return 2;
  }
  if (args[0] == "--log") {
    size_t n = 0;
    const std::string number = args.size() > 1 ? args[1] : "";
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (args.size() < 2 || args.size() > 3 || ec != std::errc() || end != number.data() + number.size() || n == 0) {
      err << kDecodeUsage;
      return 2;
    }
    if (!log_entry(args.size() == 3 ? args[2] : ".", n, text, err)) return 1;
  } else if (args[0] == "-" && args.size() == 1) {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else if (args[0].starts_with("-")) {
    err << kDecodeUsage;
    return 2;
  } else {
    for (const std::string& a : args) text += a + " ";
  }
  const DecodedReport report = decode_report(text);
  if (!report.form.empty()) out << report.form << "\n";
  for (const DecodedGroup& g : report.groups) out << shown_text(decoded_line(g)) << "\n";
  if (const DecodedGroup* fault = report.first_fault()) {
    err << fmt::format("morb-config: group {} does not decode: {}\n", shown_text(fault->group.empty() ? "(none)" : fault->group),
                       shown_text(fault->fault));
    return 1;
  }
  return 0;
}

}  // namespace morb::config
