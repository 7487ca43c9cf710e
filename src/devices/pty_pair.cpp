#include "devices/pty_pair.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace morb {

namespace {

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool wait_for(int fd, short events, int timeout_ms) {
  pollfd pfd{fd, events, 0};
  for (;;) {
    const int r = poll(&pfd, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0 && (pfd.revents & events);
  }
}

}  // namespace

PtyPair::~PtyPair() { close(); }

PtyPair::PtyPair(PtyPair&& other) noexcept { *this = std::move(other); }

PtyPair& PtyPair::operator=(PtyPair&& other) noexcept {
  if (this != &other) {
    close();
    master_ = std::exchange(other.master_, -1);
    slave_hold_ = std::exchange(other.slave_hold_, -1);
    slave_path_ = std::move(other.slave_path_);
  }
  return *this;
}

bool PtyPair::open(std::string& error) {
  close();
  char name[256] = {};
  int master = -1;
  int slave = -1;
  // Raw from the start, as a serial line is: what the far end writes before the
  // program opens its side meets no line editing, echo or CR translation.
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
    error = std::string("No pseudo-terminal can be made: ") + std::strerror(errno);
    return false;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  master_ = master;
  slave_hold_ = slave;
  slave_path_ = name;
  return true;
}

bool PtyPair::write(std::string_view bytes, int timeout_ms) {
  if (master_ < 0) return false;
  const int64_t deadline = now_ms() + timeout_ms;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const int64_t left = deadline - now_ms();
    if (left <= 0 || !wait_for(master_, POLLOUT, int(left))) return false;
  }
  return true;
}

bool PtyPair::wait_readable(int timeout_ms) {
  return master_ >= 0 && wait_for(master_, POLLIN, timeout_ms);
}

std::string PtyPair::read(int timeout_ms) {
  std::string out;
  if (!wait_readable(timeout_ms)) return out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  return out;
}

std::string PtyPair::read_until(char end, int timeout_ms) {
  std::string out;
  const int64_t deadline = now_ms() + timeout_ms;
  char ch = 0;
  while (master_ >= 0) {
    const ssize_t n = ::read(master_, &ch, 1);
    if (n == 1) {
      out += ch;
      if (ch == end) break;
      continue;
    }
    const int64_t left = deadline - now_ms();
    if (left <= 0 || !wait_for(master_, POLLIN, int(left))) break;
  }
  return out;
}

bool PtyPair::slave_termios(termios& out) const {
  // On a pseudo-terminal, the master's tcgetattr reports the slave's settings.
  return master_ >= 0 && tcgetattr(master_, &out) == 0;
}

int PtyPair::slave_rate() const {
  termios t{};
  if (!slave_termios(t)) return 0;
  switch (cfgetospeed(&t)) {
    case B110: return 110;
    case B150: return 150;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

void PtyPair::release_slave() {
  if (slave_hold_ >= 0) ::close(slave_hold_);
  slave_hold_ = -1;
}

void PtyPair::close() {
  release_slave();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace morb
