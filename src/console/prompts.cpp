#include "console/prompts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>

#include "program/morb.hpp"

namespace morb {

namespace {

constexpr int kPollUs = 100000;  // get_key looks for a key every 100 ms
constexpr std::array<std::string_view, 4> kEscHints = {"abort", "skip calculation", "exit",
                                                       "skip input"};

ScreenBuffer& screen(Morb& m) { return m.pf.screen; }
void write_normal(Morb& m, std::string_view text) {
  screen(m).write(text, m.colours.fg, m.colours.bg);
}
void write_prompt(Morb& m, std::string_view text) {
  screen(m).write(text, m.colours.fg, m.colours.highlight);
}
void write_inverse_at(Morb& m, int row, int col, std::string_view text) {
  screen(m).write_at(row, col, text, m.colours.bg, m.colours.fg);
}

// Writes at a place and puts the cursor back where it was.
template <typename F>
void keeping_cursor(Morb& m, F&& draw) {
  int row = 0, col = 0;
  screen(m).where(row, col);
  draw();
  screen(m).go_to(row, col);
}

}  // namespace

std::string_view trim_right(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool is_blank(std::string_view text) { return trim_right(text).empty(); }

void write_centred(Morb& m, std::string_view text, int width) {
  std::string_view t = trim_right(text);
  if (t.empty()) return;
  int row = 0, col = 0;
  screen(m).where(row, col);
  screen(m).go_to(row, (width - int(t.size())) / 2);
  write_normal(m, t);
}

void show_banner(Morb& m) {
  const std::array<std::string, 5> lines = {"TULIK/MORB", "Version 4.54", "23 Aug 1999",
                                            m.settings.organisation.substr(0, 47),
                                            m.settings.country.substr(0, 47)};
  screen(m).clear();
  for (int i = 0; i < 5; ++i) {
    screen(m).go_to(i + 1, 1);
    write_centred(m, lines[i], 80);
  }
  screen(m).go_to(8, 1);
}

void show_title(Morb& m, std::string_view text) {
  show_banner(m);
  screen(m).go_to(7, 1);
  write_centred(m, text, 80);
  screen(m).go_to(10, 1);
}

void beep(Morb& m) {
  m.pf.speaker.tone_off();
  m.pf.speaker.tone_on(1000);
  delay_ms(m.pf.clock, 250);
  m.pf.speaker.tone_off();
}

void show_message(Morb& m, std::string_view text, int new_lines, int beeps) {
  std::string_view t = trim_right(text);
  if (!t.empty()) {
    screen(m).new_line();
    write_normal(m, t);
  }
  if (new_lines > 0) {
    for (int i = 0; i < new_lines; ++i) screen(m).new_line();
  } else if (!t.empty()) {
    write_normal(m, " ");
  }
  for (int i = 0; i < beeps; ++i) beep(m);
  write_prompt(m, kHitAnyKey);
  get_key(m);
  screen(m).new_line();
}

bool ask_yes_no(Morb& m, std::string_view question) {
  screen(m).new_line();
  write_normal(m, trim_right(question));
  write_prompt(m, "(Y/N)>");
  for (;;) {
    Key k = get_key(m);
    int c = k.extended ? 0 : std::toupper(k.code);
    if (c != 'Y' && c != 'N') continue;
    int row = 0, col = 0;
    screen(m).where(row, col);
    write_prompt(m, std::string(1, char(c)));
    Key confirm = get_key(m);
    if (!confirm.extended && confirm.code == keys::kEnter) {
      screen(m).new_line();
      return c == 'Y';
    }
    screen(m).go_to(row, col);
    write_prompt(m, " ");
    screen(m).go_to(row, col);
  }
}

void show_clock(Morb& m) {
  const time_t now = time_t(m.pf.clock.utc_us() / 1000000);
  if (m.clock_shown_second == int64_t(now)) return;
  m.clock_shown_second = int64_t(now);
  tm t{};
  gmtime_r(&now, &t);
  const std::string text = fmt::format("GMT{:02}/{:02}/{:02} {:02}:{:02}:{:02}", t.tm_year % 100,
                                       t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  keeping_cursor(m, [&] { write_inverse_at(m, 1, 61, text); });
}

Key get_key(Morb& m) {
  const int blank_after = m.system.blank_after_s();
  const int limit = std::max(1, 10 * blank_after);
  const int display = m.system.display_type();
  int counter = 0;
  auto blanked = [&] { return blank_after > 0 && counter >= limit; };
  m.clock_shown_second = -1;
  for (;;) {
    if (!blanked()) show_clock(m);
    if (m.pf.keyboard.waiting()) {
      Key k = m.pf.keyboard.read();
      if (!blanked()) return k;
      // A key that wakes the screen is never delivered.
      if (display > 3) {
        screen(m).set_page(0);
        screen(m).cursor_on();
      }
      counter = 0;
      m.clock_shown_second = -1;
      continue;
    }
    if (m.pf.keyboard.wait_us(kPollUs)) continue;
    if (blank_after > 0 && counter < limit && ++counter == limit) {
      if (display > 3) {
        screen(m).cursor_off();
        screen(m).set_page(1);
      } else if (display == 0) {
        screen(m).set_video(false);
        m.pf.keyboard.read();
        screen(m).set_video(true);
        counter = 0;
        m.clock_shown_second = -1;
      }
    }
  }
}

bool check_escape(Morb& m, bool wait) {
  if (wait) {
    screen(m).new_line();
    write_prompt(m, kHitAnyKey);
  }
  bool noted = false;
  for (;;) {
    if (m.pf.keyboard.waiting()) {
      Key k = m.pf.keyboard.read();
      if (!k.extended && k.code == keys::kEsc) {
        flush_keys(m);
        return true;
      }
      noted = true;
      continue;
    }
    if (noted || !wait) return false;
    m.pf.keyboard.wait_us(1000000);
  }
}

void flush_keys(Morb& m) {
  while (m.pf.keyboard.waiting()) m.pf.keyboard.read();
}

void field_prompt(Morb& m, int row, std::string_view value, std::string_view prompt) {
  screen(m).write_at(row, 1, prompt, m.colours.fg, m.colours.bg);
  write_inverse_at(m, row, 62, trim_right(value));
}

void field_edit(Morb& m, int row, int col, int kind, std::string& text, int16_t& status) {
  status = 0;
  int start_row = 0, start_col = 0;
  screen(m).where(start_row, start_col);
  if (row != 0) start_row = row;
  if (col != 0) start_col = col;
  const int width = int(text.size());
  text.assign(size_t(width), ' ');
  screen(m).write_at(start_row, start_col, std::string(size_t(width), '_'), m.colours.fg,
                     m.colours.highlight);
  screen(m).go_to(start_row, start_col);
  int i = 0;  // position in the field, 0-based; the cursor is at start_col + i
  bool decimal_point = false;
  auto show_at_cursor = [&](char ch) {
    screen(m).write_at(start_row, start_col + i, std::string(1, ch), m.colours.fg,
                       m.colours.highlight);
  };
  auto place_cursor = [&] { screen(m).go_to(start_row, start_col + i); };
  auto abandon = [&] {
    text.assign(size_t(width), ' ');
    status = 1;
  };
  for (;;) {
    Key k = get_key(m);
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
      return;
    }
    if (c == keys::kBackspace && i > 0) {
      --i;
      show_at_cursor('_');
      text[size_t(i)] = ' ';
      place_cursor();
      continue;
    }
    if (i >= width) {
      beep(m);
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
        beep(m);
      continue;
    }
    if (c == '.') decimal_point = true;
    text[size_t(i)] = char(c);
    show_at_cursor(char(c));
    ++i;
    place_cursor();
  }
}

void clear_box(Morb& m, int top, int left, int bottom, int right) {
  if (right < left) return;
  for (int r = top; r <= bottom; ++r)
    screen(m).write_at(r, left, std::string(size_t(right - left + 1), ' '), 7, 0);
}

void show_esc_hint(Morb& m, int hint) {
  // 23 characters, the width clear_esc_hint blanks again.
  std::string text = "ESC to ";
  std::string name(hint >= 1 && hint <= 4 ? kEscHints[size_t(hint - 1)] : "");
  name.resize(16, ' ');
  text += name;
  keeping_cursor(m, [&] { screen(m).write_at(1, 1, text, m.colours.fg, m.colours.highlight); });
}

void clear_esc_hint(Morb& m) {
  keeping_cursor(m, [&] { screen(m).write_at(1, 1, std::string(23, ' '), 0, 0); });
}

}  // namespace morb
