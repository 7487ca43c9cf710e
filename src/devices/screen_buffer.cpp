#include "devices/screen_buffer.hpp"

#include <algorithm>

namespace morb {

ScreenBuffer::ScreenBuffer() {
  for (auto& page : pages_)
    for (auto& row : page) row.fill(Cell{' ', default_attr_});
}

void ScreenBuffer::scroll_up(uint8_t attr) {
  auto& p = pages_[page_];
  std::move(p.begin() + 1, p.end(), p.begin());
  p[kRows - 1].fill(Cell{' ', attr});
}

// The writer's wrap rule: a character past the last column goes to the next row,
// scrolling at the bottom; a text that ends exactly in the last column leaves the
// cursor on its last character, so the bottom right corner never scrolls.
void ScreenBuffer::write_from(int row, int col, std::string_view text, uint8_t attr) {
  auto wrap = [&] {
    if (col >= kCols) {
      col = 0;
      ++row;
      if (row >= kRows) {
        scroll_up(attr);
        row = kRows - 1;
      }
    }
  };
  changes_.count();
  auto& cur = cursor_[page_];
  for (char ch : text) {
    wrap();
    cur = {row, col};
    pages_[page_][row][col] = Cell{ch, attr};
    ++col;
  }
  if (col != kCols) {
    wrap();
    cur = {row, col};
  }
}

void ScreenBuffer::write_at(int row, int col, std::string_view text, int fg, int bg) {
  write_from(std::clamp(row, 1, kRows) - 1, std::clamp(col, 1, kCols) - 1, text,
             make_attr(fg, bg));
}

void ScreenBuffer::write(std::string_view text, int fg, int bg) {
  write_from(cursor_[page_].row, cursor_[page_].col, text, make_attr(fg, bg));
}

void ScreenBuffer::write_plain(std::string_view text) {
  write_from(cursor_[page_].row, cursor_[page_].col, text, default_attr_);
}

void ScreenBuffer::clear_colours(int fg, int bg) {
  default_attr_ = make_attr(fg, bg);
  clear();
}

void ScreenBuffer::clear() {
  changes_.count();
  for (auto& row : pages_[page_]) row.fill(Cell{' ', default_attr_});
  cursor_[page_] = {0, 0};
}

void ScreenBuffer::go_to(int row, int col) {
  changes_.count();
  cursor_[page_] = {std::clamp(row, 1, kRows) - 1, std::clamp(col, 1, kCols) - 1};
}

void ScreenBuffer::where(int& row, int& col) const {
  row = cursor_[page_].row + 1;
  col = cursor_[page_].col + 1;
}

void ScreenBuffer::new_line() {
  changes_.count();
  auto& cur = cursor_[page_];
  cur.col = 0;
  if (cur.row >= kRows - 1)
    scroll_up(default_attr_);
  else
    ++cur.row;
}

void ScreenBuffer::set_page(int page) {
  changes_.count();
  page_ = std::clamp(page, 0, kPages - 1);
}

std::string ScreenBuffer::row_text(int row, int page) const {
  const auto& p = pages_[page < 0 ? page_ : page];
  std::string out;
  for (const Cell& c : p[std::clamp(row, 1, kRows) - 1]) out += c.ch;
  return out;
}

std::string ScreenBuffer::dump(int page) const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    std::string line = row_text(r, page);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

uint8_t ScreenBuffer::attr_at(int row, int col, int page) const {
  return pages_[page < 0 ? page_ : page][row - 1][col - 1].attr;
}

}  // namespace morb
