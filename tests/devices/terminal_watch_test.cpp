#include "devices/terminal_watch.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#include <string>

#include "devices/pty_pair.hpp"

namespace morb {
namespace {

// The program's side of a pseudo-terminal, as its standard input and output.
struct Terminal {
  Terminal() {
    std::string error;
    EXPECT_TRUE(pty.open(error)) << error;
    fd = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0);
    pty.release_slave();
  }
  ~Terminal() {
    if (fd >= 0) ::close(fd);
  }
  PtyPair pty;
  int fd = -1;
};

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void close_writer() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST(TerminalGone, ALiveTerminalIsNotGoneWithOrWithoutKeysTyped) {
  Terminal t;
  EXPECT_FALSE(terminal_gone(t.fd, true));
  EXPECT_FALSE(terminal_gone(t.fd, false));
  ASSERT_TRUE(t.pty.write("x"));
  pollfd p{t.fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 1000), 1);  // the key has arrived
  EXPECT_FALSE(terminal_gone(t.fd, true)) << "a key waiting is no end of file";
}

TEST(TerminalGone, ATerminalWhoseFarEndClosedIsGoneBothWays) {
  Terminal t;
  t.pty.close();
  EXPECT_TRUE(terminal_gone(t.fd, true));
  EXPECT_TRUE(terminal_gone(t.fd, false));
}

TEST(TerminalGone, EndOfFileIsGoneOnlyOnceNothingIsLeftToRead) {
  Pipe p;
  EXPECT_FALSE(terminal_gone(p.fds[0], true)) << "open and empty: a wait, not an end";
  ASSERT_EQ(write(p.fds[1], "ab", 2), 2);
  p.close_writer();
  EXPECT_FALSE(terminal_gone(p.fds[0], true)) << "what was typed before the end is read first";
  char buf[2];
  ASSERT_EQ(read(p.fds[0], buf, 2), 2);
  EXPECT_TRUE(terminal_gone(p.fds[0], true));

  const int null = ::open("/dev/null", O_RDONLY);
  EXPECT_TRUE(terminal_gone(null, true));
  ::close(null);
  EXPECT_TRUE(terminal_gone(null, true)) << "a closed descriptor";
}

TEST(TerminalWatch, TellsOnceWhenTheTerminalGoesAndNeverWhileItStays) {
  Terminal t;
  {
    // Typing and painting do not wake it; letting it go ends it silently.
    TerminalWatch quiet({t.fd, t.fd}, [] { ADD_FAILURE() << "told of a live terminal"; });
    ASSERT_TRUE(t.pty.write("typed"));
    ASSERT_EQ(write(t.fd, "painted", 7), 7);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(quiet.fired());
  }
  std::promise<void> told;
  int calls = 0;
  TerminalWatch watch({t.fd}, [&] {
    ++calls;
    told.set_value();
  });
  t.pty.close();
  ASSERT_EQ(told.get_future().wait_for(std::chrono::seconds(2)), std::future_status::ready);
  EXPECT_TRUE(watch.fired());
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace morb
