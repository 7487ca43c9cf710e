#include "devices/curses_terminal.hpp"

#include <curses.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "devices/signals.hpp"
#include "devices/terminal_text.hpp"
#include "devices/terminal_watch.hpp"

namespace morb {

namespace {

// PC colour order (blue = 1, red = 4) to curses order (red = 1, blue = 4).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Terminal keys to PC codes; a negative code means the key has no PC meaning.
Key map_key(int ch) {
  switch (ch) {
    case KEY_ENTER:
    case '\n':
    case '\r':
      return {13, false};
    case KEY_BACKSPACE:
    case 127:
    case 8:
      return {8, false};
    case KEY_F(10):
      return {68, true};
    case KEY_UP:
      return {72, true};
    case KEY_DOWN:
      return {80, true};
    case KEY_LEFT:
      return {75, true};
    case KEY_RIGHT:
      return {77, true};
    case KEY_F(20):  // Shift-F8 on xterm-like terminals
      return {91, true};
    default:
      if (ch >= 0 && ch < 256) return {ch, false};
      return {-1, false};
  }
}

// The kernel's tick clock: read without asking the hardware, so cheap enough to
// read for every character received; a few milliseconds coarse.
int64_t coarse_monotonic_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

CursesTerminal::CursesTerminal(const ScreenBuffer& screen) : last_screen_(&screen) {
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    colours_ = true;
  }
  active_ = true;
}

CursesTerminal::~CursesTerminal() {
  if (active_) endwin();
}

bool CursesTerminal::big_enough() const { return LINES >= 25 && COLS >= 80; }

void CursesTerminal::wait_for_size() {
  while (!big_enough()) {
    erase();
    mvaddstr(0, 0, "MORB needs a terminal of at least 80 x 25 characters.");
    mvprintw(1, 0, "This one has %d x %d: please make it larger.", COLS, LINES);
    refresh();
    timeout(200);
    int ch = getch();
    check_termination();
    if (ch == ERR && terminal_gone(STDIN_FILENO, true)) hang_up();
    if (gone_) return;
    if (ch != ERR && ch != KEY_RESIZE) {
      Key k = map_key(ch);
      if (k.code >= 0 && queue_.size() < kKeysHeld) queue_.push_back(k);
    }
  }
  shown_.reset();
  clearok(stdscr, TRUE);
}

int CursesTerminal::pair_for(uint8_t attr) {
  if (!colours_) return 0;
  const int key = ((attr >> 4) & 7) * 8 + (attr & 7);
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  if (next_pair_ >= COLOR_PAIRS) return 0;
  init_pair(short(next_pair_), kPcToCurses[attr & 7], kPcToCurses[(attr >> 4) & 7]);
  pairs_[key] = next_pair_;
  return next_pair_++;
}

void CursesTerminal::put_cell(int row, int col, const Cell& cell) {
  const chtype glyph = static_cast<unsigned char>(shown_glyph(cell.ch));
  attr_t a = 0;
  if (colours_) {
    a = COLOR_PAIR(pair_for(cell.attr));
    if (cell.attr & 0x08) a |= A_BOLD;
  } else if (((cell.attr >> 4) & 7) > (cell.attr & 7)) {
    a = A_REVERSE;
  }
  // The bottom right cell: addch there would scroll on some terminals.
  if (row == ScreenBuffer::kRows - 1 && col == ScreenBuffer::kCols - 1)
    mvinsch(row, col, glyph | a);
  else
    addch(glyph | a);
}

void CursesTerminal::present(const ScreenBuffer& screen) {
  last_screen_ = &screen;
  if (!active_ || gone_) return;
  // Nothing written since the last painting: the terminal shows it already.
  if (shown_ && &screen == painted_screen_ && screen.change_number() == painted_change_) return;
  if (!big_enough()) wait_for_size();
  if (gone_) return;
  ScreenFrame next = shown_frame(screen);
  const FrameChanges changes = shown_ ? frame_changes(*shown_, next) : whole_frame_changes();
  painted_screen_ = &screen;
  painted_change_ = screen.change_number();
  if (changes.empty()) return;
  for (const CellRun& run : changes.runs) {
    move(run.row, run.col);
    for (int c = run.col; c < run.col + run.length; ++c) put_cell(run.row, c, next.cells[run.row][c]);
  }
  if (changes.cursor_changed) curs_set(next.cursor.visible ? 1 : 0);
  move(next.cursor.row, next.cursor.col);  // writing cells moved the curses cursor
  refresh();
  shown_ = std::move(next);
}

void CursesTerminal::suspend() {
  if (!active_) return;
  def_prog_mode();
  endwin();
  active_ = false;
}

void CursesTerminal::resume() {
  if (active_) return;
  reset_prog_mode();
  active_ = true;
  shown_.reset();
  clearok(stdscr, TRUE);
  present(*last_screen_);
}

void CursesTerminal::finish(const ScreenBuffer& screen) {
  if (!active_) return;
  active_ = false;
  // A terminal that is gone is left alone: nothing can reach it.
  if (gone_ || terminal_gone(STDOUT_FILENO, false)) return;
  endwin();
  // As on the old PC, what the program last showed stays readable after it ends.
  const std::string text = last_screen_text(screen, 0);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void CursesTerminal::hang_up() {
  gone_ = true;
  end_as_hang_up();
  check_termination();
}

bool CursesTerminal::fetch(int timeout_ms) {
  if (gone_) {
    // Only while a termination is held back: the wait is slept, never spun.
    if (poll(nullptr, 0, timeout_ms) < 0) check_termination();
    return false;
  }
  present(*last_screen_);
  const size_t before = queue_.size();
  // The first key may be waited for; every key already there is taken with it,
  // so one look sees all that was typed.
  for (int wait_ms = timeout_ms; queue_.size() < kKeysHeld; wait_ms = 0) {
    timeout(wait_ms);
    const int ch = getch();
    check_termination();
    if (ch == ERR) {
      // Waited out, or end of file: a terminal gone gives nothing at once, again and again.
      if (terminal_gone(STDIN_FILENO, true)) hang_up();
      break;
    }
    if (ch == KEY_RESIZE) {
      shown_.reset();
      clearok(stdscr, TRUE);
      continue;
    }
    const Key k = map_key(ch);
    if (k.code >= 0) queue_.push_back(k);
  }
  looked_at_us_ = coarse_monotonic_us();
  return queue_.size() > before;
}

bool CursesTerminal::waiting() {
  // A reading that asks for every character it receives would otherwise look at
  // the terminal thousands of times a second; a key is seen at most kLookEveryUs
  // (and the clock's coarseness) late.
  if (queue_.empty() && coarse_monotonic_us() - looked_at_us_ >= kLookEveryUs) fetch(0);
  return !queue_.empty();
}

Key CursesTerminal::read() {
  while (queue_.empty()) fetch(1000);
  Key k = queue_.front();
  queue_.pop_front();
  return k;
}

bool CursesTerminal::wait_us(int64_t timeout_us) {
  if (!queue_.empty()) return true;
  int ms = int(timeout_us / 1000);
  fetch(ms < 0 ? 0 : ms);
  return !queue_.empty();
}

void CursesTerminal::tone_on(int hz) {
  if (hz > 18) ::beep();
}

}  // namespace morb
