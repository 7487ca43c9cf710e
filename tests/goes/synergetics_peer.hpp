#pragma once
// A scripted Synergetics transmitter on the in-memory port, in virtual time: the
// mode line for a bare carriage return, "-PRESS ESCAPE-" while it asks for ESC,
// a reset on two CAN, SETUP and the access word, "R", the "l" answer and message
// text up to ETX. Tests set the answers and read back every line it received.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_clock.hpp"
#include "support/memory_port.hpp"

namespace morb::test {

class SynergeticsPeer {
 public:
  explicit SynergeticsPeer(FakeClock& clock);

  // --- Behaviour.
  char mode = 'R';
  std::string access_word = "KLOV*";
  char mode_after_reset = 'P';  // from the resets_needed-th reset on
  int resets_needed = 1;
  int press_escape = 0;       // asks for ESC this many times
  bool silent = false;        // answers nothing
  std::string line_end = "\r\n";
  int64_t answer_delay_us = 20000;
  // The mode line for the mode; four characters unless a test says otherwise.
  std::function<std::string(char)> mode_line = [](char m) { return std::string("[") + m + "]>"; };
  // Answer lines for a command, in place of the built-in ones.
  std::map<std::string, std::vector<std::string>> answers;
  // The "l" answer and the three lines after "R"'s first. The free room of its
  // last line is what the buffers had before any text went in: the text stored
  // since is taken off it.
  std::array<std::string, 7> status_lines;
  bool takes_text = true;  // false: a text up to ETX is not stored
  std::array<std::string, 3> run_lines = {"BATHY 1234ABCD CH 097", "MET   5678EF01 CH 101",
                                          "CLOCK 26/12/31 14:07:10"};

  // --- What it received.
  struct Line {
    int64_t at_us;  // virtual (monotonic) time of its carriage return
    std::string text;
  };
  std::vector<Line> lines;       // command lines, CR removed; ESC as "<ESC>"
  std::string met_text, bathy_text;  // message text after ENTER.*.TEXT, up to ETX
  int stored[2] = {0, 0};            // characters stored after "DATA ": BATHY, MET
  int resets = 0;
  std::shared_ptr<MemoryPort> port;

  // Sends lines (each with line_end) delay_us from now.
  void say(const std::vector<std::string>& reply, int64_t delay_us);
  // The texts of the lines received, in order.
  std::vector<std::string> texts() const;

 private:
  void received(uint8_t ch);
  void execute(const std::string& line);
  FakeClock& clock_;
  std::string partial_;
  bool asking_ = false;
  bool awaiting_word_ = false;
  std::string* entering_ = nullptr;
  size_t entry_start_ = 0;  // where the text of this entry begins in *entering_
  std::vector<std::string> status_answer() const;
};

}  // namespace morb::test
