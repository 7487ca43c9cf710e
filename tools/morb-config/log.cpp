// morb-config log: the station's transmission log, every load attempt morb made.
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <fstream>

#include "base/transmission_log.hpp"
#include "commands.hpp"
#include "devices/terminal_text.hpp"
#include "station_dir.hpp"

namespace morb::config {

int log_command(const Args& args, std::ostream& out, std::ostream& err) {
  std::string dir = ".";
  size_t last = 0;  // 0: all entries
  bool dir_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-n" && i + 1 < args.size()) {
      const std::string& n = args[++i];
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), last);
      if (ec != std::errc() || end != n.data() + n.size() || last == 0) {
        err << fmt::format("morb-config: -n {}: not a count of entries\n", n);
        return 2;
      }
    } else if (!dir_given && !args[i].empty() && args[i][0] != '-') {
      dir = args[i];
      dir_given = true;
    } else {
      err << "Usage: morb-config log [DIR] [-n COUNT]\n";
      return 2;
    }
  }
  const std::string path = station_path(dir, std::string(kTransmissionLogName));
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    struct stat st{};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      err << fmt::format("morb-config: {} is not a directory\n", dir);
      return 1;
    }
    if (errno != ENOENT) {
      err << fmt::format("morb-config: {} can not be read: {}\n", path, std::strerror(errno));
      return 1;
    }
    out << fmt::format("{}: no load attempt yet ({} is made by the first)\n", dir, kTransmissionLogName);
    return 0;
  }
  std::deque<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(std::move(line));
    if (last != 0 && lines.size() > last) lines.pop_front();
  }
  // morb writes no control character into a line, but anyone who may write the
  // station may have: only printable ASCII reaches the technician's terminal.
  for (const std::string& line : lines) out << shown_text(line) << "\n";
  return 0;
}

}  // namespace morb::config
