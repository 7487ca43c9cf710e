/*
 * Runs a cupsd of the test's own as a child process and reads back what its queues wrote. The
 * constructor lays out the directory and both configuration files, forks, then polls the socket
 * until a connection succeeds; a start that fails there leaves its reason in problem_. add_queue
 * ties a queue to the keep backend, whose files printed and wait_printed read straight from the
 * jobs directory, while jobs_taken asks the server itself. The methods that signal the child share
 * pid_, which is above 0 while there is a child to signal and reap.
 */
#include "support/cups_server.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/shell_command.hpp"

namespace morb::test {

namespace {

const char* const kCupsd = "/usr/sbin/cupsd";

// A raw queue on a file: device needs cupsd's gziptoany filter, which the server
// package alone lacks (the job is then marked completed with nothing written), and
// such a file holds only the last job. So the queue's device is this backend: it
// keeps each job (the spool file it is given, or its input) as the file
// <directory>/<queue>-<job id>, whole or not at all.
const char* const kKeepBackend =
    "#!/bin/sh\n"
    "[ $# -eq 0 ] && exit 0\n"
    "dir=${DEVICE_URI#keep:}\n"
    "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi >\"$dir/.job-$1\" && mv \"$dir/.job-$1\" \"$dir/$PRINTER-$1\"\n";

bool accepts_connections(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

}  // namespace

// dir_ is declared before socket_ in the class, so the directory exists by the time the socket's
// path is built from it.
CupsServer::CupsServer() : socket_(dir_.file("cupsd.sock")) {
  if (access(kCupsd, X_OK) != 0) {
    problem_ = std::string(kCupsd) + " is not installed (scripts/install-deps.sh installs it)";
    return;
  }
  const std::string& d = dir_.path();
  // Parents are made too, so bin/backend also gives the bin directory that the symlink below is
  // put in.
  for (const char* sub : {"spool", "cache", "state", "log", "tmp", "jobs", "bin/backend"})
    std::filesystem::create_directories(dir_.file(sub));
  // ServerBin points into the test's directory, so cupsd looks there for its helper programs as
  // well as for the backend; the link lends it the installed ones.
  std::filesystem::create_directory_symlink("/usr/lib/cups/daemon", dir_.file("bin/daemon"));
  dir_.write("bin/backend/keep", kKeepBackend);
  // Owner only: cupsd runs such a backend as root, which may write the test's directory.
  chmod(dir_.file("bin/backend/keep").c_str(), 0700);
  dir_.write("cups-files.conf", "ServerRoot " + d + "\nServerBin " + d + "/bin\nRequestRoot " + d +
                                    "/spool\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nTempDir " + d +
                                    "/tmp\nAccessLog " + d + "/log/access_log\nErrorLog " + d +
                                    "/log/error_log\nPageLog " + d + "/log/page_log\nPrintcap " + d +
                                    "/printcap\n");
  // The open policy and the absence of authentication let lpadmin and the like work without a
  // password.
  dir_.write("cupsd.conf", "LogLevel info\nListen " + socket_ +
                               "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                               "</Policy>\n");
  pid_ = fork();
  if (pid_ == 0) {
    // The setting lasts through execl. The signal comes when the thread that forked ends, so the
    // object belongs in a thread that lives as long as the server is needed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test
    FILE* log = std::fopen(dir_.file("log/cupsd.out").c_str(), "w");
    if (log) {
      dup2(fileno(log), 1);
      dup2(fileno(log), 2);
    }
    // With -f cupsd stays in the foreground, so pid_ remains the process to signal and wait for.
    execl(kCupsd, kCupsd, "-f", "-c", dir_.file("cupsd.conf").c_str(), "-s", dir_.file("cups-files.conf").c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process; the parent then sees the child end early.
    _exit(127);
  }
  // 500 tries, 20 ms apart. A connection is the test of readiness, since the process exists well
  // before it listens.
  for (int waited = 0; waited < 10000; waited += 20) {
    if (accepts_connections(socket_)) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the child, so its number may be given to another process; stop() must
      // not signal it.
      pid_ = -1;
      problem_ = "cupsd ended at its start: " + dir_.read("log/cupsd.out") + dir_.read("log/error_log");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem_ = "cupsd did not take connections within 10 s";
  stop();
}

CupsServer::~CupsServer() { stop(); }

// May be called again, as the destructor does after a test's own stop: pid_ is then -1 and nothing
// happens. The guard matters, since kill with -1 would signal every process the user may signal.
void CupsServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);  // a frozen server must run to end
  for (int waited = 0; waited < 5000; waited += 20) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // SIGKILL can not be caught or ignored, so the wait without WNOHANG that follows comes to an
  // end.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// The kernel still completes connections to the listening socket while the process is stopped, so
// clients connect and then wait.
void CupsServer::freeze() const {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void CupsServer::thaw() const {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

// The command line reaches the shell as it is, so callers quote their own arguments. The
// CUPS_SERVER setting covers only the first command of a pipeline or list.
std::string CupsServer::run(const std::string& command_line) const {
  return command_output("CUPS_SERVER=" + shell_quote(socket_) + " " + command_line + " 2>&1");
}

bool CupsServer::admin(const std::string& command_line) const {
  return std::system(("CUPS_SERVER=" + shell_quote(socket_) + " " + command_line + " >>" +
                      shell_quote(dir_.file("log/admin.out")) + " 2>&1")
                         .c_str()) == 0;
}

// The scheme before the colon selects the backend file of that name, and the script strips it to
// find the directory. -E has to follow -p to enable the queue; before it, lpadmin takes it as a
// request for encryption.
bool CupsServer::add_queue(const std::string& name) const {
  return admin("lpadmin -p " + shell_quote(name) + " -v " + shell_quote("keep:" + dir_.file("jobs")) + " -E");
}

std::vector<std::string> CupsServer::printed(const std::string& queue) const {
  std::vector<std::pair<int, std::string>> jobs;
  const std::string prefix = queue + "-";
  for (const auto& entry : std::filesystem::directory_iterator(dir_.file("jobs"))) {
    const std::string name = entry.path().filename().string();
    // The backend's unfinished .job- files do not match the prefix. The id is kept as a number so
    // that job 10 sorts after job 9.
    if (name.rfind(prefix, 0) == 0) jobs.emplace_back(std::stoi(name.substr(prefix.size())), dir_.read("jobs/" + name));
  }
  std::sort(jobs.begin(), jobs.end());
  std::vector<std::string> bytes;
  for (auto& [id, b] : jobs) bytes.push_back(std::move(b));
  return bytes;
}

// Looks at least once, even with a time-out of 0; with 100 it looks three times, at about 0, 50
// and 100 ms. More jobs than count also satisfy it.
bool CupsServer::wait_printed(const std::string& queue, size_t count, int timeout_ms) const {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (printed(queue).size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

size_t CupsServer::jobs_taken(const std::string& queue) const {
  // One line a job, "<queue>-<id> <user> <size> <date>".
  const std::string listing = "\n" + run("lpstat -W all -o");
  size_t count = 0;
  // The newline put before the listing lets its first line match like the others, and anchors the
  // name to a line's start: queue "raw" does not count "draw-1".
  for (size_t at = listing.find("\n" + queue + "-"); at != std::string::npos;
       at = listing.find("\n" + queue + "-", at + 1))
    ++count;
  return count;
}

}  // namespace morb::test
