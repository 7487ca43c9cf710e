#include "devices/tty_device.hpp"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devices/line_timing.hpp"

namespace morb {

namespace {

// Longest a write may wait for the line beyond the time its queued bytes need.
constexpr int64_t kWriteGraceUs = 200000;
// How often modem lines are looked at while modem events are wanted: the
// kernel's line-change wait (TIOCMIWAIT) can not be woken to stop the thread.
constexpr int kModemCheckMs = 100;

speed_t speed_for(int rate) {
  switch (rate) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return B0;
  }
}

std::string device_error(const std::string& path, int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return fmt::format("Serial device {} does not exist", path);
    case EBUSY:
      return fmt::format("Serial device {} is in use by another program", path);
    default:
      return fmt::format("Serial device {} can not be opened: {}", path, std::strerror(err));
  }
}

// Unix98 pseudo-terminal slaves (majors 136-143) and the old BSD ones (3).
bool is_pty_slave(dev_t dev) {
  const unsigned m = major(dev);
  return (m >= 136 && m <= 143) || m == 3;
}

}  // namespace

int ParmrkDecoder::feed(uint8_t byte, Char out[2]) {
  switch (state_) {
    case 1:
      state_ = 0;
      if (byte == 0xFF) {
        out[0] = {0xFF, false};
        return 1;
      }
      if (byte == 0x00) {
        state_ = 2;
        return 0;
      }
      // Not an escape the kernel makes (the settings were changed under us):
      // keep both bytes rather than lose one.
      out[0] = {0xFF, false};
      out[1] = {byte, false};
      return 2;
    case 2:
      state_ = 0;
      out[0] = {byte, true};
      return 1;
    default:
      if (byte == 0xFF) {
        state_ = 1;
        return 0;
      }
      out[0] = {byte, false};
      return 1;
  }
}

uint8_t mark_status(uint8_t ch, LineErrorCounts& left, bool counted, bool parity_on) {
  if (ch == 0 && (left.brk > 0 || !counted)) {
    if (left.brk > 0) --left.brk;
    return kLsrBreak;
  }
  if (left.parity > 0) {
    --left.parity;
    return kLsrParity;
  }
  if (left.frame > 0) {
    --left.frame;
    return kLsrFraming;
  }
  return parity_on ? kLsrParity : kLsrFraming;
}

namespace {

// The exclusive use (TIOCEXCL) stays on the terminal after its last close while
// the far end holds it open: a pseudo-terminal could then never be opened again
// by an unprivileged user. Give it back before every close.
void release_and_close(int fd) {
  ioctl(fd, TIOCNXCL);
  ::close(fd);
}

}  // namespace

TtyDevice::TtyDevice(std::string path, Clock& clock) : path_(std::move(path)), clock_(clock) {}

TtyDevice::~TtyDevice() { close(false); }

bool TtyDevice::open(ReceiveSink& sink, std::string& error) {
  close(false);
  lasting_error_ = false;
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    lasting_error_ = err == ENOENT || err == ENODEV || err == ENXIO || err == ENOTDIR || err == EISDIR;
    error = device_error(path_, err);
    return false;
  }
  auto fail = [&](std::string text) {
    release_and_close(fd_);
    fd_ = -1;
    error = std::move(text);
    return false;
  };
  if (!isatty(fd_)) {
    lasting_error_ = true;
    return fail(fmt::format("Serial device {} is not a serial port (tty)", path_));
  }
  // Another program holding the device (a terminal program, a second MORB,
  // gpsd-like daemons) would eat our replies: take it for ourselves.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    return fail(errno == EWOULDBLOCK
                    ? fmt::format("Serial device {} is in use by another program", path_)
                    : device_error(path_, errno));
  if (ioctl(fd_, TIOCEXCL) != 0) return fail(device_error(path_, errno));
  struct stat st {};
  if (fstat(fd_, &st) != 0) return fail(device_error(path_, errno));
  // A name that now leads to another device (a replugged adapter that came back
  // as another terminal, a link changed under us) must not get what was meant
  // for the first one.
  if (opened_device_ && *opened_device_ != st.st_rdev)
    return fail(fmt::format("Serial device {} is now another device than at its first opening", path_));
  opened_device_ = st.st_rdev;
  pty_ = is_pty_slave(st.st_rdev);
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return fail(device_error(path_, errno));
  // Raw bytes, no flow control; errors and breaks marked in the data (PARMRK)
  // so each character keeps its line status.
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                         IXOFF | IXANY | IMAXBEL | IUCLC);
  t.c_iflag |= INPCK | PARMRK;
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~tcflag_t(CRTSCTS);
  // HUPCL: should the program die, closing the device still drops DTR.
  t.c_cflag |= CREAD | CLOCAL | HUPCL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return fail(device_error(path_, errno));
  // What arrived before the port was opened is stale, as the old driver's
  // register reads at open threw it away.
  tcflush(fd_, TCIFLUSH);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return fail(device_error(path_, errno));
  has_lines_ = true;
  has_counters_ = true;
  decoder_ = ParmrkDecoder{};
  read_counters(rx_counts_);
  sink_ = &sink;
  stop_ = false;
  // Signals belong to the foreground: its interrupted waits are how a
  // termination request ends the program.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  thread_ = std::thread([this] { reader(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return true;
}

void TtyDevice::close(bool keep_lines) {
  if (fd_ < 0) return;
  stop_ = true;
  wake_reader();
  if (thread_.joinable()) thread_.join();
  termios t{};
  if (tcgetattr(fd_, &t) == 0) {
    if (keep_lines)
      t.c_cflag &= ~tcflag_t(HUPCL);
    else
      t.c_cflag |= HUPCL;
    tcsetattr(fd_, TCSANOW, &t);
  }
  if (!keep_lines) {
    int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &bits);
  }
  release_and_close(fd_);
  ::close(wake_fd_);
  fd_ = -1;
  wake_fd_ = -1;
  sink_ = nullptr;
}

bool TtyDevice::set_line(const LineSettings& line) {
  if (fd_ < 0) return false;
  const speed_t speed = speed_for(line.rate);
  if (speed == B0) return false;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return false;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  t.c_cflag |= kSizes[line.data_bits() - 5];
  if (line.stop_bits() == 2) t.c_cflag |= CSTOPB;
  switch (line.parity()) {
    case LineSettings::kEven: t.c_cflag |= PARENB; break;
    case LineSettings::kOdd: t.c_cflag |= PARENB | PARODD; break;
    case LineSettings::kSpace: t.c_cflag |= PARENB | CMSPAR; break;
    case LineSettings::kMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    default: break;
  }
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  // tcsetattr succeeds when any part was taken: look whether all of it was.
  termios back{};
  if (tcgetattr(fd_, &back) != 0) return false;
  // A pseudo-terminal always keeps 8 data bits without parity: it carries bytes,
  // not bits, so only the rest of the setting can be looked at there.
  const tcflag_t kFormat = pty_ ? (CSTOPB | PARODD | CMSPAR) : (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  if ((back.c_cflag & kFormat) != (t.c_cflag & kFormat) || cfgetospeed(&back) != speed)
    return false;
  char_time_us_ = char_time_us(line);
  parity_on_ = line.parity() != LineSettings::kNone;
  return true;
}

void TtyDevice::set_modem_control(uint8_t mcr) {
  if (fd_ < 0 || !has_lines_) return;
  int on = ((mcr & kMcrDtr) ? TIOCM_DTR : 0) | ((mcr & kMcrRts) ? TIOCM_RTS : 0);
  int off = (TIOCM_DTR | TIOCM_RTS) & ~on;
  // A pseudo-terminal has no modem lines: the image in the driver is all there is.
  if ((on && ioctl(fd_, TIOCMBIS, &on) != 0) || (off && ioctl(fd_, TIOCMBIC, &off) != 0))
    has_lines_ = false;
}

uint8_t TtyDevice::modem_lines() {
  int bits = 0;
  if (fd_ < 0 || !has_lines_) return 0;
  if (ioctl(fd_, TIOCMGET, &bits) != 0) {
    has_lines_ = false;
    return 0;
  }
  return uint8_t(((bits & TIOCM_CTS) ? kMsrCts : 0) | ((bits & TIOCM_DSR) ? kMsrDsr : 0) |
                 ((bits & TIOCM_RNG) ? kMsrRi : 0) | ((bits & TIOCM_CAR) ? kMsrDcd : 0));
}

bool TtyDevice::read_counters(Counters& out) {
  if (!has_counters_) return false;
  serial_icounter_struct ic{};
  if (ioctl(fd_, TIOCGICOUNT, &ic) != 0) {
    has_counters_ = false;
    return false;
  }
  out.overrun = uint32_t(ic.overrun + ic.buf_overrun);
  out.parity = uint32_t(ic.parity);
  out.frame = uint32_t(ic.frame);
  out.brk = uint32_t(ic.brk);
  out.modem = uint32_t(ic.cts + ic.dsr + ic.rng + ic.dcd);
  return true;
}

uint8_t TtyDevice::line_status() {
  if (fd_ < 0) return kLsrTxEmpty | kLsrTxIdle;
  uint8_t lsr = 0;
  int queued = 0;
  if (ioctl(fd_, TIOCINQ, &queued) == 0 && queued > 0) lsr |= kLsrDataReady;
  if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0) lsr |= kLsrTxEmpty;
  unsigned int idle = 0;
  if (ioctl(fd_, TIOCSERGETLSR, &idle) == 0)
    lsr |= (idle & TIOCSER_TEMT) ? kLsrTxIdle : 0;
  else if (lsr & kLsrTxEmpty)
    lsr |= kLsrTxIdle;
  return lsr;
}

bool TtyDevice::write(uint8_t ch) {
  if (fd_ < 0) return false;
  const int64_t deadline = clock_.monotonic_us() + kWriteGraceUs + 2 * char_time_us_;
  // Pace like the UART's holding register: the byte goes when what was sent
  // before has left the kernel's queue, so that the reply time-outs of the
  // dialogues start when the command is on the line, not when it was queued.
  for (int queued = 0; ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0;) {
    const int64_t now = clock_.monotonic_us();
    if (now >= deadline) return false;
    clock_.sleep_us(std::min(queued * char_time_us_, deadline - now));
  }
  for (;;) {
    const ssize_t n = ::write(fd_, &ch, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    const int64_t left_us = deadline - clock_.monotonic_us();
    if (left_us <= 0) return false;
    pollfd pfd{fd_, POLLOUT, 0};
    if (poll(&pfd, 1, int(left_us / 1000) + 1) <= 0 || (pfd.revents & (POLLERR | POLLHUP)))
      return false;
  }
}

void TtyDevice::set_break(bool on) {
  if (fd_ >= 0) ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
}

void TtyDevice::watch_modem(bool on) {
  if (fd_ < 0) return;
  watch_modem_ = on;
  wake_reader();
}

void TtyDevice::wake_reader() {
  if (wake_fd_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

void TtyDevice::reader() {
  uint8_t bytes[512];
  watched_lines_ = modem_lines();
  Counters c;
  watched_changes_ = read_counters(c) ? c.modem : 0;
  while (!stop_) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = poll(fds, 2, watch_modem_ ? kModemCheckMs : -1);
    if (ready < 0 && errno != EINTR) {
      sink_->lost(fmt::format("Serial device {} stopped working: {}", path_, std::strerror(errno)));
      return;
    }
    if (fds[1].revents & POLLIN) {
      uint64_t value = 0;
      [[maybe_unused]] ssize_t n = ::read(wake_fd_, &value, sizeof value);
    }
    if (stop_) return;
    if (watch_modem_) {
      const uint8_t lines = modem_lines();
      const uint32_t changes = read_counters(c) ? c.modem : 0;
      if (lines != watched_lines_ || changes != watched_changes_) sink_->modem_change();
      watched_lines_ = lines;
      watched_changes_ = changes;
    }
    if (fds[0].revents & POLLIN) {
      const ssize_t n = ::read(fd_, bytes, sizeof bytes);
      if (n > 0) {
        deliver(bytes, size_t(n), clock_.monotonic_us());
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      sink_->lost(n == 0 ? fmt::format("Serial device {} was hung up (unplugged?)", path_)
                         : fmt::format("Serial device {} stopped working: {}", path_,
                                       std::strerror(errno)));
      return;
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      sink_->lost(fmt::format("Serial device {} was hung up (unplugged?)", path_));
      return;
    }
  }
}

// The reader is woken as the bytes come: the last byte of a read arrived about
// when it was read, each one before it a character time earlier.
void TtyDevice::deliver(const uint8_t* bytes, size_t n, int64_t read_us) {
  const int64_t char_us = char_time_us_;
  const uint8_t dcd = modem_lines() & kMsrDcd;
  // The counters already include what arrived in this read.
  Counters now;
  Counters delta;
  if (read_counters(now)) {
    delta.overrun = now.overrun - rx_counts_.overrun;
    delta.parity = now.parity - rx_counts_.parity;
    delta.frame = now.frame - rx_counts_.frame;
    delta.brk = now.brk - rx_counts_.brk;
    rx_counts_ = now;
  }
  const bool counted = has_counters_;
  bool first = true;
  for (size_t i = 0; i < n; ++i) {
    ParmrkDecoder::Char out[2];
    const int got = decoder_.feed(bytes[i], out);
    for (int k = 0; k < got; ++k) {
      uint8_t status = kLsrDataReady | dcd;
      if (first && delta.overrun > 0) status |= kLsrOverrun;
      first = false;
      if (out[k].marked) status |= mark_status(out[k].ch, delta, counted, parity_on_);
      sink_->receive(out[k].ch, status, read_us - int64_t(n - 1 - i) * char_us);
    }
  }
}

}  // namespace morb
