#include "support/tmux_session.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <thread>

#include "support/shell_command.hpp"
#include "support/test_user.hpp"

namespace morb::test {

bool tmux_available() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& dir, const std::string& command, int cols, int rows) {
  // A server of its own on a socket in a directory of its own, both gone at the end.
  char where[] = "/tmp/morb-tmux-XXXXXX";
  if (mkdtemp(where) == nullptr) throw std::runtime_error("no directory for the tmux socket");
  dir_ = where;
  socket_ = dir_ + "/socket";
  status_file_ = dir_ + "/status";
  // The command runs as the test user, in a directory that user may write.
  give_to_test_user(dir);
  // The pane stays after the command ends, so its last screen can still be read,
  // but no longer than this test process lives: a crashed test leaves no server.
  const std::string keep = "while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done";
  const std::string inner =
      "cd " + shell_quote(dir) + " && " + as_test_user(command) + "; echo $? > " + shell_quote(status_file_);
  tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
       " -e TERM=xterm-256color " + shell_quote("TERM=xterm-256color; " + inner + "; " + keep));
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string TmuxSession::tmux(const std::string& args) const {
  return command_output("tmux -S " + shell_quote(socket_) + " " + args + " 2>/dev/null");
}

void TmuxSession::send(const std::string& keys, bool literal) {
  tmux(std::string("send-keys ") + (literal ? "-l " : "") + shell_quote(keys));
}

std::string TmuxSession::screen() const { return tmux("capture-pane -p"); }

bool TmuxSession::wait_for(const std::string& text, int timeout_ms) const {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    std::string seen = screen();
    if (seen.find(text) != std::string::npos) {
      // The terminal may still be taking the rest of a repaint (a scroll is sent
      // before the lines it uncovers): wait until two looks 100 ms apart agree.
      for (int look = 0; look < 20; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string again = screen();
        if (again == seen) break;
        seen = std::move(again);
      }
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int TmuxSession::wait_exit(int timeout_ms) const {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    std::ifstream in(status_file_);
    int status = 0;
    if (in >> status) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

void TmuxSession::resize(int cols, int rows) {
  tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

int TmuxSession::pid() const {
  std::istringstream in(tmux("list-panes -F '#{pane_pid}'"));
  int pid = 0;
  in >> pid;
  return pid;
}

int TmuxSession::program_pid(const std::string& name) const {
  int at = pid();
  for (int depth = 0; depth < 4 && at > 0; ++depth) {
    std::ifstream comm("/proc/" + std::to_string(at) + "/comm");
    std::string seen;
    comm >> seen;
    if (seen == name) return at;
    std::ifstream children("/proc/" + std::to_string(at) + "/task/" + std::to_string(at) + "/children");
    int child = 0;
    children >> child;
    at = child;
  }
  return 0;
}

}  // namespace morb::test
