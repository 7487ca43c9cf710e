#pragma once
// A real terminal for integration tests: tmux on a private server socket (in a
// directory of its own, removed at the end with the server), 80x25,
// running one command in a given directory. Keys go in with send-keys, the
// screen comes out with capture-pane, and the command's exit status is kept.
#include <string>

namespace morb::test {

class TmuxSession {
 public:
  // Runs command (a program and its arguments, or "sh -c '...'") in dir as the
  // test user (see test_user.hpp), dir and all in it given to that user first.
  TmuxSession(const std::string& dir, const std::string& command, int cols = 80, int rows = 25);
  ~TmuxSession();

  // tmux key names ("Enter", "Escape", "F10") or literal text with literal = true.
  void send(const std::string& keys, bool literal = false);
  std::string screen() const;
  // Waits (real time, polling every 50 ms) until text is on the screen and the
  // screen has come to rest.
  bool wait_for(const std::string& text, int timeout_ms = 5000) const;
  // Waits until the command has ended; its exit status, or -1 on time-out.
  int wait_exit(int timeout_ms = 5000) const;
  void resize(int cols, int rows);
  int pid() const;
  // The process called name (its comm) that the terminal runs: the pane's own
  // process or one below it (first children only); 0 when there is none.
  int program_pid(const std::string& name) const;

 private:
  std::string tmux(const std::string& args) const;
  std::string dir_;
  std::string socket_;
  std::string status_file_;
};

// True when tmux is installed (the tests that need it skip otherwise).
bool tmux_available();

}  // namespace morb::test
