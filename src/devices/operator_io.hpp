#pragma once
// Keyboard, speaker and terminal display: the operator's side of the PC.
#include <cstdint>

#include "devices/screen_buffer.hpp"

namespace morb {

// Key codes as the PC keyboard gave them: plain characters, or a scan code with
// the extended flag for function and cursor keys.
namespace keys {
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
// Extended (scan) codes.
constexpr int kF10 = 68;
constexpr int kUp = 72;
constexpr int kDown = 80;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kShiftF8 = 91;
}  // namespace keys

struct Key {
  int code = 0;
  bool extended = false;
  bool operator==(const Key&) const = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a keystroke is waiting; never waits, removes nothing.
  virtual bool waiting() = 0;
  // Takes one keystroke, waiting for it when none is there.
  virtual Key read() = 0;
  // Sleeps until a key is waiting or timeout_us has passed; true when one is waiting.
  virtual bool wait_us(int64_t timeout_us) = 0;
};

// Takes the keystrokes waiting, never waits: true when ESC was among them (the
// keys after it are discarded too).
bool take_escape(Keyboard& keyboard);

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone_on(int hz) = 0;
  virtual void tone_off() = 0;
};

// Paints the screen buffer somewhere a person sees it.
class Display {
 public:
  virtual ~Display() = default;
  virtual void present(const ScreenBuffer& screen) = 0;
  // Hands the terminal to another program and takes it back.
  virtual void suspend() = 0;
  virtual void resume() = 0;
};

}  // namespace morb
