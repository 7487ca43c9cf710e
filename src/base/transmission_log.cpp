#include "base/transmission_log.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace morb {

std::string load_result_text(int16_t status, std::string_view error) {
  if (status == 0) return "sent";
  std::string why(error);
  if (why.empty()) {
    switch (status) {
      case 1: why = "the transmitter needs its initialisation"; break;
      case -2: why = "not enough room in the transmitter buffer"; break;
      default: why = "no valid answer from the transmitter"; break;
    }
  }
  return "failed: " + why;
}

std::string transmission_log_line(int64_t utc_seconds, const LoadAttempt& a, std::string_view result) {
  const std::time_t t = std::time_t(utc_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::string text;
  for (char c : a.text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      text += '^';
      text += char(u == 0x7F ? '?' : u + 0x40);
    } else {
      text += c;
    }
  }
  std::string shown_result;
  for (char c : result) shown_result += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} {} slot={} length={} result={} text=|{}|\n",
                     tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, a.kind,
                     a.slot, a.length, shown_result, text);
}

int append_transmission_log(const std::string& path, std::string_view line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = 0;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += size_t(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  return error;
}

}  // namespace morb
