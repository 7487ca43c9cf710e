#pragma once
// The operator's terminal through ncurses: paints the screen buffer, reads keys
// as PC key codes, rings the bell. curses stays inside this module.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "devices/console.hpp"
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
  // Ends curses and leaves the last screen's text on the terminal.
  void finish(const ScreenBuffer& screen);

  // Keyboard
  bool waiting() override;
  Key read() override;
  bool wait_us(int64_t timeout_us) override;

  // Speaker
  void tone_on(int hz) override;
  void tone_off() override {}

 private:
  bool fetch(int timeout_ms);  // one terminal key into the queue
  bool big_enough() const;
  void wait_for_size();
  int pair_for(uint8_t attr);
  void put_cell(int row, int col, const Cell& cell);

  std::deque<Key> queue_;
  std::map<int, int> pairs_;
  int next_pair_ = 1;
  bool active_ = false;
  bool colours_ = false;
  // What the terminal shows; none when it is unknown and must be drawn whole.
  std::optional<ScreenFrame> shown_;
  const ScreenBuffer* last_screen_;
};

}  // namespace morb
