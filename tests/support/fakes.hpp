#pragma once
// Test doubles of the PC services, and a rig that builds a whole program state
// in a temporary station directory.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "program/morb.hpp"
#include "program/transmitter_link_of.hpp"
#include "support/fake_clock.hpp"

namespace morb::test {

// Keys typed by the test. A key may be held back until a virtual time; reading
// with nothing left ends the test with an exception, never a hang.
class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}

  void type(const std::string& text) {
    for (char c : text) keys_.push_back({Key{static_cast<unsigned char>(c), false}, 0});
  }
  void press(int code, bool extended = false, int64_t at_mono_us = 0) {
    keys_.push_back({Key{code, extended}, at_mono_us});
  }
  size_t left() const { return keys_.size(); }

  bool waiting() override { return !keys_.empty() && keys_.front().at <= clock_.monotonic_us(); }
  Key read() override {
    while (!waiting()) {
      if (keys_.empty()) throw std::runtime_error("the program waits for a key the test did not type");
      clock_.sleep_us(keys_.front().at - clock_.monotonic_us());
    }
    Key k = keys_.front().key;
    keys_.pop_front();
    if (on_read) on_read();
    return k;
  }
  // Called as each key is read: what the operator had in front of them then.
  std::function<void()> on_read;
  bool wait_us(int64_t timeout_us) override {
    ++waits;
    if (waiting()) return true;
    if (keys_.empty() && !idle_ok)
      throw std::runtime_error("the program waits for a key the test did not type");
    int64_t until = clock_.monotonic_us() + timeout_us;
    if (!keys_.empty() && keys_.front().at < until) until = std::max(keys_.front().at, clock_.monotonic_us());
    clock_.sleep_us(until - clock_.monotonic_us());
    return waiting();
  }
  // With no keys left, waiting lets virtual time pass instead of ending the test.
  bool idle_ok = false;
  int waits = 0;  // calls of wait_us: the program's wake-ups while it waits for a key

 private:
  struct Timed {
    Key key;
    int64_t at;
  };
  FakeClock& clock_;
  std::deque<Timed> keys_;
};

class FakeSpeaker : public Speaker {
 public:
  void tone_on(int hz) override {
    if (hz > 18) {
      ++tones;
      last_hz = hz;
    }
  }
  void tone_off() override {}
  int tones = 0;
  int last_hz = 0;
};

class FakePrinter : public Printer {
 public:
  int status() override { return ready ? 0 : -1; }
  void put(char ch) override { output += ch; }
  void end_job() override { ++jobs; }
  bool ready = true;
  std::string output;
  int jobs = 0;
};

class FakeShell : public Shell {
 public:
  int run(const std::string& command) override {
    commands.push_back(command);
    return result;
  }
  std::vector<std::string> commands;
  int result = 0;
};

// A temporary station directory, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

 private:
  std::string path_;
};

// A program state on the real file system, or on the given one (names are then
// taken from the temporary directory's path there).
struct Rig {
  Rig() : Rig(Settings{}) {}
  explicit Rig(Settings s) : Rig(posix_file_system(), std::move(s)) {}
  explicit Rig(FileSystem& files, Settings s = {})
      : keyboard(clock),
        paths(dir.path(), s.drives, files),
        platform{clock, screen, keyboard, speaker, printer, shell, paths},
        morb(platform, std::move(s)) {
    // The fake clock's days lie before the build: receivers of those days may set it.
    morb.gps_limits.earliest_utc_s = kTestEarliestUtcS;
  }

  // 2000-01-01 00:00:00 UTC, the earliest date a test's receiver may set (the logs
  // of real receivers kept with the tests are from 2010 on).
  static constexpr int64_t kTestEarliestUtcS = 946684800;
  TempDir dir;
  FakeClock clock;
  ScreenBuffer screen;
  FakeKeyboard keyboard;
  FakeSpeaker speaker;
  FakePrinter printer;
  FakeShell shell;
  DosPaths paths;
  Platform platform;
  Morb morb;
  TransmitterLink link = transmitter_link(morb);  // the transmitter dialogues' view of morb
};

}  // namespace morb::test
