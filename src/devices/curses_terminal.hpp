#pragma once
// The operator's terminal through ncurses: paints the screen buffer, reads keys
// as PC key codes, rings the bell. curses stays inside this module.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "devices/operator_io.hpp"
#include "devices/screen_frame.hpp"

namespace morb {

class CursesTerminal : public Display, public Keyboard, public Speaker {
 public:
  // screen: the buffer this terminal shows; painted before every wait for a key.
  explicit CursesTerminal(const ScreenBuffer& screen);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Display
  void present(const ScreenBuffer& screen) override;
  void suspend() override;
  void resume() override;
  // Ends curses and leaves the last screen's text on the terminal (a terminal
  // that is gone is left alone).
  void finish(const ScreenBuffer& screen);
  // True once the keyboard was found gone (end of file, hang-up, error).
  bool gone() const { return gone_; }

  // Keyboard
  bool waiting() override;
  Key read() override;
  bool wait_us(int64_t timeout_us) override;

  // Speaker
  void tone_on(int hz) override;
  void tone_off() override {}

 private:
  // The terminal's keys into the queue, waiting up to timeout_ms for the first;
  // true when one came.
  bool fetch(int timeout_ms);
  // The keyboard is gone: the run ends as on a hang-up.
  void hang_up();
  bool big_enough() const;
  void wait_for_size();
  int pair_for(uint8_t attr);
  void put_cell(int row, int col, const Cell& cell);

  // Keys typed ahead and not yet read: as many as the PC's keyboard buffer held
  // and more; beyond that the terminal keeps them.
  static constexpr size_t kKeysHeld = 32;
  static constexpr int64_t kLookEveryUs = 10000;
  std::deque<Key> queue_;
  int64_t looked_at_us_ = -kLookEveryUs;  // when the terminal was last looked at
  std::map<int, int> pairs_;
  int next_pair_ = 1;
  bool active_ = false;
  bool colours_ = false;
  bool gone_ = false;  // the terminal went away: nothing more is read or painted
  // What the terminal shows; none when it is unknown and must be drawn whole.
  std::optional<ScreenFrame> shown_;
  const ScreenBuffer* painted_screen_ = nullptr;  // the buffer shown_ was made from
  uint64_t painted_change_ = 0;                   // and its change number then
  const ScreenBuffer* last_screen_;
};

}  // namespace morb
