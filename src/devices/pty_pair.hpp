#pragma once
// A pseudo-terminal pair for test devices and simulators: the program opens the
// slave path as its serial device, the far end talks on the master. The pair
// keeps its own slave descriptor open (it never reads from it) so that the
// program may open and close the port many times without the master seeing a
// hang-up in between.
#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace morb {

class PtyPair {
 public:
  PtyPair() = default;
  ~PtyPair();
  PtyPair(PtyPair&& other) noexcept;
  PtyPair& operator=(PtyPair&& other) noexcept;
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // Makes the pair; false with error when the system has no pseudo-terminal left.
  bool open(std::string& error);
  bool is_open() const { return master_ >= 0; }
  // The device node the program opens, e.g. /dev/pts/7.
  const std::string& slave_path() const { return slave_path_; }
  // Non-blocking master descriptor, for callers that poll it themselves.
  int master_fd() const { return master_; }

  // Far end writes all of bytes, waiting (at most timeout_ms in all) while the
  // pseudo-terminal is full. False when not all could be written.
  bool write(std::string_view bytes, int timeout_ms = 1000);
  // What the program sent: waits up to timeout_ms for the first byte, then
  // takes everything that is there (empty after the time-out).
  std::string read(int timeout_ms);
  // Reads until the byte end arrived (included) or timeout_ms passed in all.
  std::string read_until(char end, int timeout_ms);
  // True when something the program sent waits within timeout_ms.
  bool wait_readable(int timeout_ms);

  // The line settings the program gave its side (tcgetattr through the master).
  bool slave_termios(termios& out) const;
  // The rate of those settings in bit/s (0 when unknown).
  int slave_rate() const;

  // Drops the pair's own hold on the slave: once the program closes the port
  // too, the master reads end-of-file.
  void release_slave();
  // The far end goes away: the program's next read sees a hang-up, as when a
  // USB adapter is pulled out.
  void close();

 private:
  int master_ = -1;
  int slave_hold_ = -1;
  std::string slave_path_;
};

}  // namespace morb
