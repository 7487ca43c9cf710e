#pragma once
// The transmitter simulator (goes-sim) started for one test, and a Morb in real
// time whose transmitter port is the simulator's pseudo-terminal.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fakes.hpp"
#include "support/sim_process.hpp"

namespace morb::test {

class GoesSim {
 public:
  // Starts goes-sim with args (the log and events files are added); throws when
  // it does not print its terminal's path within 5 s.
  explicit GoesSim(const std::vector<std::string>& args);
  // The terminal, named through a link of this simulator's own that goes with
  // it: a program that outlives its simulator finds no device there, never the
  // next simulator given the freed terminal number.
  const std::string& tty() const { return link_; }
  pid_t pid() const { return process_.pid(); }
  // Every byte the simulator received, and its "open"/"close" lines.
  std::string log() const { return dir_.read("sim.log"); }
  // Every byte the simulator sent, as written to its terminal.
  std::string sent() const { return dir_.read("sim.sent"); }
  // The events once the simulator has seen the last close (at most 2 s later).
  std::string events() const;
  // The events written so far, without waiting.
  std::string events_so_far() const { return dir_.read("sim.events"); }

 private:
  TempDir dir_;
  std::string link_ = dir_.file("transmitter");
  SimProcess process_;
};

// A keyboard nobody types on, in real time.
class IdleKeyboard : public Keyboard {
 public:
  explicit IdleKeyboard(Clock& clock) : clock_(clock) {}
  bool waiting() override { return false; }
  Key read() override { throw std::runtime_error("the program waits for a key in a real-time test"); }
  bool wait_us(int64_t timeout_us) override {
    clock_.sleep_us(timeout_us);
    return false;
  }

 private:
  Clock& clock_;
};

// The PC clock is virtual (an offset in the station directory), so the program may
// set it without touching the machine's clock.
struct RealTimeRig {
  explicit RealTimeRig(const std::string& tty);
  static Settings settings_for(const std::string& tty);

  TempDir dir;
  VirtualClock clock{dir.file("clock.offset")};
  ScreenBuffer screen;
  IdleKeyboard keyboard{clock};
  FakeSpeaker speaker;
  FakePrinter printer;
  FakeShell shell;
  DosPaths paths{dir.path(), {}};
  Platform platform{clock, screen, keyboard, speaker, printer, shell, paths};
  Morb morb;
  TransmitterLink link = transmitter_link(morb);
};

}  // namespace morb::test
