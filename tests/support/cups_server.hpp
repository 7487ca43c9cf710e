#pragma once
// A private print server for one test: cupsd with its own configuration, spool,
// state and logs in a temporary directory, listening only on a unix socket
// there. Its raw queues (no PPD) hand each job to a backend that keeps the
// job's bytes as one file. The server is stopped, reaped and its directory
// removed when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/fakes.hpp"

namespace morb::test {

class CupsServer {
 public:
  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Empty when the server runs; otherwise why it could not be started.
  const std::string& problem() const { return problem_; }
  // What CUPS_SERVER is set to for a client of this server.
  const std::string& socket() const { return socket_; }

  // Runs a CUPS command line (lpadmin, cupsdisable, ...) against this server;
  // true when it exits with 0.
  bool admin(const std::string& command_line) const;
  // Adds a raw queue whose jobs are kept as files.
  bool add_queue(const std::string& name) const;
  // The bytes of each job the queue has printed, in job order.
  std::vector<std::string> printed(const std::string& queue) const;
  // Waits (real time) until the queue has printed count jobs.
  bool wait_printed(const std::string& queue, size_t count, int timeout_ms) const;
  // Every job the server has taken for the queue, printed or not (the server must run).
  size_t jobs_taken(const std::string& queue) const;

  // Ends the server (its socket file stays, with nobody behind it).
  void stop();
  // Stops and resumes the process: a server that takes connections and never answers.
  void freeze() const;
  void thaw() const;

 private:
  std::string run(const std::string& command_line) const;
  TempDir dir_;
  std::string socket_;
  std::string problem_;
  pid_t pid_ = -1;
};

}  // namespace morb::test
