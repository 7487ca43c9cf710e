#include "console/prompts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>

#include "console/console.hpp"
#include "devices/signals.hpp"

namespace morb {

namespace {

constexpr int64_t kUsPerSecond = 1000000;
constexpr int64_t kBlankedWaitUs = 60 * kUsPerSecond;  // a blanked screen waits for a key only
// Microseconds into the second of a UTC time (also before 1970).
int64_t floor_mod_us(int64_t utc_us) { return (utc_us % kUsPerSecond + kUsPerSecond) % kUsPerSecond; }
constexpr std::array<std::string_view, 4> kEscHints = {"abort", "skip calculation", "exit",
                                                       "skip input"};

ScreenBuffer& screen(Console& con) { return con.screen; }
void write_normal(Console& con, std::string_view text) {
  screen(con).write(text, con.colours.fg, con.colours.bg);
}
void write_prompt(Console& con, std::string_view text) {
  screen(con).write(text, con.colours.fg, con.colours.highlight);
}
void write_inverse_at(Console& con, int row, int col, std::string_view text) {
  screen(con).write_at(row, col, text, con.colours.bg, con.colours.fg);
}

// Writes at a place and puts the cursor back where it was.
template <typename F>
void keeping_cursor(Console& con, F&& draw) {
  int row = 0, col = 0;
  screen(con).where(row, col);
  draw();
  screen(con).go_to(row, col);
}

}  // namespace

std::string_view trim_right(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool is_blank(std::string_view text) { return trim_right(text).empty(); }

void write_centred(Console& con, std::string_view text, int width) {
  std::string_view t = trim_right(text);
  if (t.empty()) return;
  int row = 0, col = 0;
  screen(con).where(row, col);
  screen(con).go_to(row, (width - int(t.size())) / 2);
  write_normal(con, t);
}

void show_banner(Console& con) {
  const std::array<std::string, 5> lines = {"TULIK/MORB", "Version 4.54", "23 Aug 1999",
                                            con.settings.organisation.substr(0, 47),
                                            con.settings.country.substr(0, 47)};
  screen(con).clear();
  for (int i = 0; i < 5; ++i) {
    screen(con).go_to(i + 1, 1);
    write_centred(con, lines[i], 80);
  }
  screen(con).go_to(8, 1);
}

void show_title(Console& con, std::string_view text) {
  show_banner(con);
  screen(con).go_to(7, 1);
  write_centred(con, text, 80);
  screen(con).go_to(10, 1);
}

void beep(Console& con) {
  con.speaker.tone_off();
  con.speaker.tone_on(1000);
  delay_ms(con.clock, 250);
  con.speaker.tone_off();
}

void show_message(Console& con, std::string_view text, int new_lines, int beeps) {
  std::string_view t = trim_right(text);
  if (!t.empty()) {
    screen(con).new_line();
    write_normal(con, t);
  }
  if (new_lines > 0) {
    for (int i = 0; i < new_lines; ++i) screen(con).new_line();
  } else if (!t.empty()) {
    write_normal(con, " ");
  }
  for (int i = 0; i < beeps; ++i) beep(con);
  write_prompt(con, kHitAnyKey);
  get_key(con);
  screen(con).new_line();
}

bool ask_yes_no(Console& con, std::string_view question, bool unattended_answer) {
  screen(con).new_line();
  write_normal(con, trim_right(question));
  write_prompt(con, "(Y/N)>");
  if (con.unattended) {
    write_prompt(con, unattended_answer ? "Y" : "N");
    // The wait for the key, where a terminal would show the question: the
    // journal's keyboard shows it with its answer and gives the key at once.
    get_key(con);
    screen(con).new_line();
    return unattended_answer;
  }
  for (;;) {
    Key k = get_key(con);
    int c = k.extended ? 0 : std::toupper(k.code);
    if (c != 'Y' && c != 'N') continue;
    int row = 0, col = 0;
    screen(con).where(row, col);
    write_prompt(con, std::string(1, char(c)));
    Key confirm = get_key(con);
    if (!confirm.extended && confirm.code == keys::kEnter) {
      screen(con).new_line();
      return c == 'Y';
    }
    screen(con).go_to(row, col);
    write_prompt(con, " ");
    screen(con).go_to(row, col);
  }
}

void show_clock(Console& con) {
  // Without an operator each line of the journal has its own time stamp.
  if (con.unattended) return;
  const time_t now = time_t(con.clock.utc_us() / 1000000);
  if (con.clock_shown_second == int64_t(now)) return;
  con.clock_shown_second = int64_t(now);
  tm t{};
  gmtime_r(&now, &t);
  const std::string text = fmt::format("GMT{:02}/{:02}/{:02} {:02}:{:02}:{:02}", t.tm_year % 100,
                                       t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  keeping_cursor(con, [&] { write_inverse_at(con, 1, 61, text); });
}

Key get_key(Console& con) {
  const int blank_after = con.system.blank_after_s();
  const int64_t blank_after_us = int64_t(blank_after) * kUsPerSecond;
  const int display = con.system.display_type();
  // Blanked: the screen is dark (or, where it can not be, the clock stands) and
  // the next key only wakes it.
  bool blanked = false;
  int64_t idle_since_us = con.clock.monotonic_us();
  auto wake = [&] {
    blanked = false;
    idle_since_us = con.clock.monotonic_us();
    con.clock_shown_second = -1;
  };
  con.clock_shown_second = -1;
  for (;;) {
    // The operator may never come: a termination held for a load ends the run here.
    check_termination_unheld();
    if (!blanked) show_clock(con);
    if (con.keyboard.waiting()) {
      Key k = con.keyboard.read();
      if (!blanked) return k;
      // A key that wakes the screen is never delivered.
      if (display > 3) {
        screen(con).set_page(0);
        screen(con).cursor_on();
      }
      wake();
      continue;
    }
    const int64_t idle_us = con.clock.monotonic_us() - idle_since_us;
    if (blank_after > 0 && !blanked && idle_us >= blank_after_us) {
      blanked = true;
      if (display > 3) {
        screen(con).cursor_off();
        screen(con).set_page(1);
      } else if (display == 0) {
        screen(con).set_video(false);
        con.keyboard.read();
        screen(con).set_video(true);
        wake();
      }
      continue;
    }
    // Nothing to do before the clock's next second (or the blanking, or, once
    // blanked, a key): one wake-up a second, not a look every few milliseconds.
    // Whole milliseconds, rounded up, so that the wait never ends just short of
    // the second and spins out the rest.
    int64_t wait_us = blanked ? kBlankedWaitUs : kUsPerSecond - floor_mod_us(con.clock.utc_us());
    if (blank_after > 0 && !blanked) wait_us = std::min(wait_us, blank_after_us - idle_us);
    con.keyboard.wait_us((wait_us + 999) / 1000 * 1000);
  }
}

bool check_escape(Console& con, bool wait) {
  if (wait) {
    screen(con).new_line();
    write_prompt(con, kHitAnyKey);
  }
  bool noted = false;
  for (;;) {
    if (con.keyboard.waiting()) {
      if (take_escape(con.keyboard)) return true;
      noted = true;
      continue;
    }
    if (noted || !wait) return false;
    con.keyboard.wait_us(1000000);
  }
}

void flush_keys(Console& con) {
  while (con.keyboard.waiting()) con.keyboard.read();
}

void field_prompt(Console& con, int row, std::string_view value, std::string_view prompt) {
  screen(con).write_at(row, 1, prompt, con.colours.fg, con.colours.bg);
  write_inverse_at(con, row, 62, trim_right(value));
}

Status field_edit(Console& con, int row, int col, int kind, std::string& text) {
  int start_row = 0, start_col = 0;
  screen(con).where(start_row, start_col);
  if (row != 0) start_row = row;
  if (col != 0) start_col = col;
  const int width = int(text.size());
  text.assign(size_t(width), ' ');
  screen(con).write_at(start_row, start_col, std::string(size_t(width), '_'), con.colours.fg,
                     con.colours.highlight);
  screen(con).go_to(start_row, start_col);
  int i = 0;  // position in the field, 0-based; the cursor is at start_col + i
  bool decimal_point = false;
  auto show_at_cursor = [&](char ch) {
    screen(con).write_at(start_row, start_col + i, std::string(1, ch), con.colours.fg,
                       con.colours.highlight);
  };
  auto place_cursor = [&] { screen(con).go_to(start_row, start_col + i); };
  auto abandon = [&] {
    text.assign(size_t(width), ' ');
    return field_edit_status::kAbandoned;
  };
  for (;;) {
    Key k = get_key(con);
    if (k.extended) {
      if (k.code == keys::kF10) return abandon();
      if (k.code == keys::kLeft && i > 0) --i;
      if (k.code == keys::kRight && i < width - 1) ++i;
      place_cursor();
      continue;
    }
    const int c = k.code;
    if (c == keys::kEsc) return abandon();
    if (c == keys::kEnter || (kind == field_kind::kDigitsPlus && c == '+')) {
      if (kind == field_kind::kReal && !decimal_point && i < width - 1) {
        text[size_t(i)] = '.';
        show_at_cursor('.');
      }
      return field_edit_status::kEntered;
    }
    if (c == keys::kBackspace && i > 0) {
      --i;
      show_at_cursor('_');
      text[size_t(i)] = ' ';
      place_cursor();
      continue;
    }
    if (i >= width) {
      beep(con);
      continue;
    }
    bool accepted = false;
    if (kind == field_kind::kReal)
      accepted = std::isdigit(c) || c == '-' || c == '+' || c == ' ' || c == '.';
    else if (kind == field_kind::kDigits || kind == field_kind::kDigitsPlus)
      accepted = std::isdigit(c);
    else
      accepted = c >= 32 && c <= 126;
    if (!accepted) {
      if (kind != field_kind::kReal && kind != field_kind::kDigits &&
          kind != field_kind::kDigitsPlus)
        beep(con);
      continue;
    }
    if (c == '.') decimal_point = true;
    text[size_t(i)] = char(c);
    show_at_cursor(char(c));
    ++i;
    place_cursor();
  }
}

void clear_box(Console& con, int top, int left, int bottom, int right) {
  if (right < left) return;
  for (int r = top; r <= bottom; ++r)
    screen(con).write_at(r, left, std::string(size_t(right - left + 1), ' '), 7, 0);
}

void show_esc_hint(Console& con, int hint) {
  // 23 characters, the width clear_esc_hint blanks again.
  std::string text = "ESC to ";
  std::string name(hint >= 1 && hint <= 4 ? kEscHints[size_t(hint - 1)] : "");
  name.resize(16, ' ');
  text += name;
  keeping_cursor(con, [&] { screen(con).write_at(1, 1, text, con.colours.fg, con.colours.highlight); });
}

void clear_esc_hint(Console& con) {
  keeping_cursor(con, [&] { screen(con).write_at(1, 1, std::string(23, ' '), 0, 0); });
}

}  // namespace morb
