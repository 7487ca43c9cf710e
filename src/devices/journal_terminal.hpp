#pragma once
// The operator's side of a run without a terminal (a service, cron, a pipe):
// the screen goes to a stream as plain time-stamped lines, a journal keeps them;
// a key is there whenever the program waits for one, so nothing waits for an
// operator who is not there; the speaker is silent.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "devices/operator_io.hpp"

namespace morb {

class Clock;

class JournalTerminal : public Display, public Keyboard, public Speaker {
 public:
  // The key every wait for one is given: it answers "Hit any key", ends a typed
  // line empty and is never ESC.
  static constexpr Key kKeyGiven{13, false};

  // out: where the lines go; clock: the stamps (the PC clock the screen shows).
  JournalTerminal(std::FILE* out, Clock& clock, const ScreenBuffer& screen);
  JournalTerminal(const JournalTerminal&) = delete;
  JournalTerminal& operator=(const JournalTerminal&) = delete;

  // Display: the rows the screen shows now and did not show when it was last
  // presented, top to bottom; a screen that scrolled prints only what came in.
  void present(const ScreenBuffer& screen) override;
  void suspend() override {}
  void resume() override {}
  // One line of its own, stamped as the screen's are.
  void line(std::string_view text);

  // Keyboard
  bool waiting() override { return key_given_; }
  Key read() override;
  bool wait_us(int64_t timeout_us) override;

  // Speaker
  void tone_on(int) override {}
  void tone_off() override {}

 private:
  using Rows = std::array<std::string, ScreenBuffer::kRows>;
  std::FILE* out_;
  Clock& clock_;
  const ScreenBuffer* last_screen_;
  Rows shown_{};              // the rows as last presented, blanks trimmed
  uint64_t shown_change_ = 0;  // the screen's change number then
  bool presented_ = false;
  bool key_given_ = false;    // a key is waiting for the next read
};

// "2027-01-02T15:04:05Z ": the stamp of a journal line at utc_us.
std::string journal_stamp(int64_t utc_us);

}  // namespace morb
