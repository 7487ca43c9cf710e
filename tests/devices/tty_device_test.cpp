// The driver on a real tty: a pseudo-terminal pair, the far end on the master.
// A pseudo-terminal carries bytes but no bit format (it keeps 8 data bits, no
// parity), no modem lines (DTR, RTS, DCD...) and no line errors or breaks.
#include "devices/tty_device.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "devices/com_driver.hpp"
#include "devices/line_helpers.hpp"
#include "devices/pty_pair.hpp"
#include "devices/signals.hpp"
#include "support/fakes.hpp"

namespace morb::test {
namespace {

// A program state on the real clock, with the pseudo-terminal at 0x3F8.
struct PtyRig {
  PtyRig() {
    std::string error;
    if (!pty.open(error)) throw std::runtime_error(error);
    settings.ports[0x3F8] = pty.slave_path();
    morb = std::make_unique<Morb>(platform, settings);
  }
  ComDriver& com() { return morb->com; }
  void open(int16_t rate = 9600, int16_t parity = 4, int16_t stop = 1, int16_t data = 8) {
    const int16_t status = value_of(com().com_set_line(0, rate, parity, stop, data));
    ASSERT_EQ(status, 0);
    com().com_open(0);
    ASSERT_EQ(com().com_error(0), "");
    com().com_set_dtr(0, 1);
  }
  int16_t waiting() {
    return com().com_rx_count(0);
  }
  // Waits until n entries are there or a second has passed. The reader thread
  // may deliver one write in several parts: sleep a little between looks.
  void await(int16_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    com().com_wait_rx(0, 1000);
    while (waiting() < n && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  PtyPair pty;
  Settings settings;
  SystemClock clock;
  FakeClock key_clock;
  TempDir dir;
  ScreenBuffer screen;
  FakeKeyboard keyboard{key_clock};
  FakeSpeaker speaker;
  FakePrinter printer;
  FakeShell shell;
  DosPaths paths{dir.path(), {}};
  Platform platform{clock, screen, keyboard, speaker, printer, shell, paths};
  std::unique_ptr<Morb> morb;
};

struct TermiosCase {
  int16_t rate, parity, stop, data;
  speed_t speed;
  tcflag_t format;  // CSTOPB | PARODD | CMSPAR as they must reach the device
};

TEST(TtyDevice, LineSettingsReachTheDevice) {
  PtyRig r;
  r.open();
  termios t{};
  ASSERT_TRUE(r.pty.slave_termios(t));
  // Raw, no flow control, errors marked in the data, modem lines ignored for reading.
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | IGNPAR | IGNBRK), 0u);
  EXPECT_EQ(t.c_iflag & (PARMRK | INPCK), tcflag_t(PARMRK | INPCK));
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  const TermiosCase cases[] = {
      {9600, 4, 1, 8, B9600, 0},           {110, 4, 1, 8, B110, 0},
      {19200, 4, 2, 8, B19200, CSTOPB},    {4800, 1, 1, 8, B4800, PARODD},
      {1200, 3, 1, 7, B1200, PARODD | CMSPAR}, {2400, 2, 2, 8, B2400, CSTOPB | CMSPAR},
      {300, 0, 1, 7, B300, 0},
  };
  for (const TermiosCase& c : cases) {
    const int16_t status = value_of(r.com().com_set_line(0, c.rate, c.parity, c.stop, c.data));
    ASSERT_EQ(status, 0) << c.rate;
    ASSERT_TRUE(r.pty.slave_termios(t));
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.rate;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.rate;
    EXPECT_EQ(t.c_cflag & (CSTOPB | PARODD | CMSPAR), c.format) << c.rate;
    EXPECT_EQ(r.pty.slave_rate(), c.rate);
  }
  // A refused setting leaves the device as it was.
  const int16_t status = value_of(r.com().com_set_line(0, int16_t(38400), 4, 1, 8));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(r.pty.slave_rate(), 300);
}

TEST(TtyDevice, SettingGivenBeforeOpenIsAppliedAtOpen) {
  PtyRig r;
  r.open(1200, 1, 2, 8);
  termios t{};
  ASSERT_TRUE(r.pty.slave_termios(t));
  EXPECT_EQ(cfgetospeed(&t), speed_t(B1200));
  EXPECT_EQ(t.c_cflag & (CSTOPB | PARODD), tcflag_t(CSTOPB | PARODD));
}

TEST(TtyDevice, EveryByteValueGoesBothWays) {
  PtyRig r;
  r.open();
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  // Far end to program: 0xFF and the byte pairs of the kernel's error marks
  // arrive as plain data.
  ASSERT_TRUE(r.pty.write(all));
  r.await(256);
  ASSERT_EQ(r.waiting(), 256);
  for (int i = 0; i < 256; ++i) {
    const auto [ch, status, at_us, quiet_us] = r.com().com_read_char(0);
    ASSERT_EQ(ch, i);
    ASSERT_EQ(status, kLsrDataReady);  // no carrier line on a pseudo-terminal
  }
  // Program to far end, unchanged.
  int16_t status = 0;
  for (char c : all) {
    status = value_of(r.com().com_write_char(0, uint8_t(c)));
    ASSERT_EQ(status, 0);
  }
  std::string got;
  while (got.size() < all.size()) {
    const std::string part = r.pty.read(1000);
    if (part.empty()) break;
    got += part;
  }
  EXPECT_EQ(got, all);
}

TEST(TtyDevice, LineHelpersTalkThroughThePseudoTerminal) {
  PtyRig r;
  r.open();
  ASSERT_TRUE(r.pty.write("stale\r\n"));
  r.await(7);
  line_send(r.morb->serial, 0, "PING");
  EXPECT_EQ(r.pty.read_until('\r', 1000), "PING\r");
  EXPECT_EQ(r.waiting(), 0);  // line_send discarded the stale reply
  ASSERT_TRUE(r.pty.write("PONG\r\n"));
  std::vector<char> buffer(20);
  const int16_t result = line_read(r.morb->serial, 0, buffer);
  EXPECT_EQ(result, 4);
  EXPECT_EQ(std::string(buffer.data(), 4), "PONG");
}

TEST(TtyDevice, ModemLinesStayInTheDriverOnAPseudoTerminal) {
  PtyRig r;
  r.open();
  int16_t v = r.com().com_read_mcr(0);
  EXPECT_EQ(v, 0x0B);
  r.com().com_set_dtr(0, 0);
  v = r.com().com_read_mcr(0);
  EXPECT_EQ(v, 0x0A);
  v = r.com().com_read_msr(0);
  EXPECT_EQ(v, 0);
  r.com().com_send_break(0);  // carried nowhere, but harmless
  r.com().com_close(0, 1);
  v = r.com().com_read_mcr(0);
  EXPECT_EQ(v, 0x03);
}

TEST(TtyDevice, LineThatTakesNothingFailsTheWriteWithinABound) {
  PtyRig r;
  r.open();
  // Nobody reads the master: once the pseudo-terminal's buffers are full the
  // line takes nothing more.
  int16_t status = 0;
  int sent = 0;
  for (; sent < 1000000; ++sent) {
    status = value_of(r.com().com_write_char(0, 'x'));
    if (status != 0) break;
  }
  ASSERT_EQ(status, -1);
  EXPECT_GT(sent, 1000);  // some kilobytes fit first
  const auto start = std::chrono::steady_clock::now();
  status = value_of(r.com().com_write_char(0, 'y'));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(status, -1);
  EXPECT_GE(took, std::chrono::milliseconds(150));
  EXPECT_LT(took, std::chrono::seconds(1));
  // Once the far end reads, bytes go again.
  EXPECT_FALSE(r.pty.read(100).empty());
  status = value_of(r.com().com_write_char(0, 'z'));
  EXPECT_EQ(status, 0);
}

extern "C" void ignore_signal(int) {}

// A termination request reaches the program as a signal that cuts its current
// wait short: a wait for a character on a tty must end too. While a load holds
// termination the wait goes on, and the answer that comes later is seen.
TEST(TtyDevice, SignalToTheProcessCutsTheWaitShortUnlessTerminationIsHeld) {
  struct Case {
    const char* legend;
    bool held;
  };
  for (const Case c : {Case{"free", false}, Case{"held for a load", true}}) {
    PtyRig r;
    r.open();
    struct sigaction sa {}, old {};
    sa.sa_handler = ignore_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, &old);
    std::optional<TerminationHold> hold;
    if (c.held) {
      hold.emplace();
      request_termination(SIGTERM);  // as the handler leaves it
    }
    std::thread sender([&] {
      sigset_t usr1;
      sigemptyset(&usr1);
      sigaddset(&usr1, SIGUSR1);
      pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(getpid(), SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      r.pty.write("K");
    });
    const auto start = std::chrono::steady_clock::now();
    int16_t n = -1;
    EXPECT_NO_THROW(n = r.com().com_wait_rx(0, 3000)) << c.legend;
    const auto took = std::chrono::steady_clock::now() - start;
    sender.join();
    sigaction(SIGUSR1, &old, nullptr);
    request_termination(0);
    if (c.held) {
      EXPECT_EQ(n, 1) << c.legend;
      EXPECT_GE(took, std::chrono::milliseconds(350)) << c.legend;
    } else {
      EXPECT_EQ(n, 0) << c.legend;
    }
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << c.legend;
  }
}

TEST(TtyDevice, DeviceHeldByAnotherProgramIsRefusedByName) {
  PtyRig r;
  r.open();
  SystemClock clock;
  ComDriver other(clock, r.settings);
  other.com_open(0);
  EXPECT_EQ(other.com_error(0), "Serial device " + r.pty.slave_path() +
                                    " is in use by another program");
  EXPECT_FALSE(other.com_error_lasting(0)) << "it may be let go: worth another try";
  int16_t status = value_of(other.com_write_char(0, 'A'));
  EXPECT_EQ(status, -1);
  other.com_close(0, 0);
  // Once the first lets go, the device can be had.
  r.com().com_close(0, 0);
  other.com_open(0);
  EXPECT_EQ(other.com_error(0), "");
  other.com_close(0, 0);
}

// What an unprivileged user gets when opening path: 0, or the errno. Run in a
// child that gives up root, since root passes over the exclusive use.
int open_as_nobody(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    _exit(fd >= 0 ? 0 : (errno & 0x7F));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TtyDevice, ClosedDeviceCanBeOpenedAgainByAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  PtyRig r;
  ASSERT_EQ(chmod(r.pty.slave_path().c_str(), 0666), 0);
  r.open();
  EXPECT_EQ(open_as_nobody(r.pty.slave_path()), EBUSY);  // ours while open
  r.com().com_close(0, 0);
  EXPECT_EQ(open_as_nobody(r.pty.slave_path()), 0);
}

TEST(TtyDevice, NameLeadingToAnotherDeviceIsRefusedAtReopen) {
  PtyRig r;
  PtyPair second;
  std::string error;
  ASSERT_TRUE(second.open(error)) << error;
  const std::string link = r.dir.file("goes.tty");
  ASSERT_EQ(symlink(r.pty.slave_path().c_str(), link.c_str()), 0);
  r.settings.ports[0x3F8] = link;
  ComDriver com(r.clock, r.settings);
  com.com_open(0);
  ASSERT_EQ(com.com_error(0), "");
  com.com_close(0, 0);
  // The adapter came back as another terminal: the link now names that one.
  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(second.slave_path().c_str(), link.c_str()), 0);
  com.com_open(0);
  EXPECT_EQ(com.com_error(0),
            "Serial device " + link + " is now another device than at its first opening");
  // The device it was is still taken.
  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(r.pty.slave_path().c_str(), link.c_str()), 0);
  com.com_open(0);
  EXPECT_EQ(com.com_error(0), "");
  com.com_close(0, 0);
}

TEST(TtyDevice, MissingDeviceAndFileThatIsNoTty) {
  TempDir dir;
  dir.write("plain", "x");
  SystemClock clock;
  Settings settings;
  settings.ports = {{0x3F8, dir.file("plain")}, {0x2F8, dir.file("nothing")}};
  ComDriver com(clock, settings);
  com.com_open(0);
  com.com_open(1);
  EXPECT_EQ(com.com_error(0), "Serial device " + dir.file("plain") + " is not a serial port (tty)");
  EXPECT_EQ(com.com_error(1), "Serial device " + dir.file("nothing") + " does not exist");
  // Neither comes right by opening again.
  EXPECT_TRUE(com.com_error_lasting(0));
  EXPECT_TRUE(com.com_error_lasting(1));
  int16_t n = com.com_rx_count(0);
  EXPECT_EQ(n, 0);
}

TEST(TtyDevice, ADirectoryOrNoDeviceSetCanNotHealAndAGoodOpenClearsIt) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("folder"));
  PtyRig r;
  SystemClock clock;
  Settings settings = r.settings;
  settings.ports[0x2F8] = dir.file("folder");
  ComDriver com(clock, settings);
  com.com_open(1);
  EXPECT_EQ(com.com_error(1), "Serial device " + dir.file("folder") + " can not be opened: Is a directory");
  EXPECT_TRUE(com.com_error_lasting(1));
  com.com_close(1, 0);
  com.com_set_base(1, 0x3E8);  // no device set for this address
  com.com_open(1);
  EXPECT_NE(com.com_error(1).find("No serial device is set"), std::string::npos) << com.com_error(1);
  EXPECT_TRUE(com.com_error_lasting(1));
  com.com_close(1, 0);
  com.com_open(0);  // the pseudo-terminal
  EXPECT_EQ(com.com_error(0), "");
  EXPECT_FALSE(com.com_error_lasting(0));
  com.com_close(0, 0);
}

TEST(TtyDevice, DeviceGoneWhileOpenActsClosedAndNothingHangs) {
  PtyRig r;
  r.open();
  ASSERT_TRUE(r.pty.write("abc"));
  r.await(3);
  const std::string path = r.pty.slave_path();
  r.pty.close();  // as a USB adapter pulled out
  // The reader thread notices on its own; look now and then.
  const auto start = std::chrono::steady_clock::now();
  while (r.com().com_error(0).empty() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(r.com().com_error(0), "Serial device " + path + " was hung up (unplugged?)");
  EXPECT_EQ(r.waiting(), 0);  // what came before is gone with the device
  int16_t status = r.com().com_read_char(0).status;
  EXPECT_EQ(status, -1);
  const auto wait_start = std::chrono::steady_clock::now();
  int16_t n = r.com().com_wait_rx(0, 300);
  EXPECT_EQ(n, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - wait_start, std::chrono::milliseconds(300));
  EXPECT_LT(std::chrono::steady_clock::now() - wait_start, std::chrono::seconds(2));
  status = value_of(r.com().com_write_char(0, 'A'));
  EXPECT_EQ(status, -1);
  r.com().com_close(0, 0);
}

// A peer that sends without pause at 19200 bit/s (1920 characters a second),
// emptied with line_read: nothing may be lost.
TEST(TtyDevice, ContinuousStreamAt19200LosesNothing) {
  PtyRig r;
  r.open(19200);
  constexpr int kLines = 30;  // about a second of data
  std::string sent;
  for (int i = 0; i < kLines; ++i)
    sent += "$GPZDA," + std::to_string(100000 + i) + ",31,12,2026,00,00*4A plus padding\r\n";
  std::thread peer([&] {
    const auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < sent.size(); done += 20) {
      r.pty.write(std::string_view(sent).substr(done, 20));
      std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(done + 20) * 520));
    }
  });
  std::string received;
  std::vector<char> buffer(80);
  for (int i = 0; i < kLines; ++i) {
    const int16_t result = line_read(r.morb->serial, 0, buffer);
    ASSERT_GT(result, 0) << "line " << i;
    received += std::string(buffer.data(), size_t(result)) + "\r\n";
  }
  peer.join();
  EXPECT_EQ(received, sent);
}

TEST(ParmrkDecoder, MarksBecomeStatus) {
  struct Case {
    const char* legend;
    std::string in;
    std::vector<ParmrkDecoder::Char> out;
  };
  const Case cases[] = {
      {"plain", "ab", {{'a', false}, {'b', false}}},
      {"doubled 0xFF", "\xFF\xFF", {{0xFF, false}}},
      {"error mark", std::string("\xFF\0x", 3), {{'x', true}}},
      {"break", std::string("\xFF\0\0", 3), {{0, true}}},
      {"mark split over reads is the same stream", std::string("a\xFF\0\xFF" "b", 5),
       {{'a', false}, {0xFF, true}, {'b', false}}},
      {"unknown escape keeps both bytes", "\xFFq", {{0xFF, false}, {'q', false}}},
  };
  for (const Case& c : cases) {
    ParmrkDecoder d;
    std::vector<ParmrkDecoder::Char> got;
    for (char b : c.in) {
      ParmrkDecoder::Char out[2];
      const int n = d.feed(uint8_t(b), out);
      for (int i = 0; i < n; ++i) got.push_back(out[i]);
    }
    ASSERT_EQ(got.size(), c.out.size()) << c.legend;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].ch, c.out[i].ch) << c.legend;
      EXPECT_EQ(got[i].marked, c.out[i].marked) << c.legend;
    }
  }
}

TEST(MarkStatus, CountersTellTheMarksApart) {
  struct Case {
    const char* legend;
    uint8_t ch;
    LineErrorCounts left;
    bool counted, parity_on;
    uint8_t status;
    LineErrorCounts after;
  };
  const Case cases[] = {
      {"break counted", 0, {0, 0, 0, 1, 0}, true, false, kLsrBreak, {}},
      {"NUL with a parity error", 0, {0, 1, 0, 0, 0}, true, true, kLsrParity, {}},
      {"parity counted first", 'a', {0, 1, 1, 0, 0}, true, false, kLsrParity, {0, 0, 1, 0, 0}},
      {"framing counted", 'a', {0, 0, 1, 0, 0}, true, true, kLsrFraming, {}},
      {"counters already used up, parity on", 'a', {}, true, true, kLsrParity, {}},
      {"no counters, parity off", 'a', {}, false, false, kLsrFraming, {}},
      {"no counters, NUL", 0, {}, false, true, kLsrBreak, {}},
  };
  for (const Case& c : cases) {
    LineErrorCounts left = c.left;
    EXPECT_EQ(mark_status(c.ch, left, c.counted, c.parity_on), c.status) << c.legend;
    EXPECT_EQ(left.parity, c.after.parity) << c.legend;
    EXPECT_EQ(left.frame, c.after.frame) << c.legend;
    EXPECT_EQ(left.brk, c.after.brk) << c.legend;
  }
}

}  // namespace
}  // namespace morb::test
