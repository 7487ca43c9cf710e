#pragma once
// A gpsd of the test's own, in a thread of the test process: it listens on
// 127.0.0.1 (a port the system picks), takes one client, greets it as gpsd does
// (VERSION), answers its ?WATCH with DEVICES and WATCH, then sends the scripted
// report lines, each at its time after the watch request. A real gpsd can not
// make a pulse from a pseudo-terminal; this one sends whatever PPS the test says.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morb::test {

class FakeGpsd {
 public:
  // One report: made when it is due (given the system clock then, microseconds
  // since 1970), sent as one line.
  struct Step {
    int64_t after_us;  // after the watch request came
    std::function<std::string(int64_t system_us)> line;
  };

  explicit FakeGpsd(std::vector<Step> script);
  ~FakeGpsd();  // stops the thread (within its 5 s bound at most)
  FakeGpsd(const FakeGpsd&) = delete;
  FakeGpsd& operator=(const FakeGpsd&) = delete;

  int port() const { return port_; }
  // The client's watch request line, empty before it came.
  std::string watch_request() const;
  // Reports sent so far.
  int sent() const { return sent_; }

  // gpsd's JSON for a timing report ("TOFF" or "PPS") and a fix (mode 3 at a
  // fixed position).
  static std::string timing(const char* cls, int64_t real_us, int64_t clock_us);
  static std::string tpv(int64_t utc_us);

 private:
  void serve();
  int listen_fd_ = -1;
  int stop_fd_ = -1;  // an eventfd: the destructor's word to the thread
  int port_ = 0;
  std::vector<Step> script_;
  mutable std::mutex mutex_;
  std::string watch_;
  std::atomic<int> sent_{0};
  std::thread thread_;
};

}  // namespace morb::test
