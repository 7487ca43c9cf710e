#pragma once
// The 80x25 text screen with two display pages, held in memory. It is the truth
// of what the operator sees; a renderer paints the displayed page to a terminal.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morb {

struct Cell {
  char ch = ' ';
  uint8_t attr = 0x07;  // background * 16 + foreground
  bool operator==(const Cell&) const = default;
};

class ScreenBuffer {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kPages = 2;
  using Page = std::array<std::array<Cell, kCols>, kRows>;

  ScreenBuffer();

  // Rows and columns are 1-based at this interface, as the program counts them.
  void write_at(int row, int col, std::string_view text, int fg, int bg);
  void write(std::string_view text, int fg, int bg);
  void write_plain(std::string_view text);
  void clear_colours(int fg, int bg);
  void clear();
  void go_to(int row, int col);
  void where(int& row, int& col) const;
  void new_line();
  void cursor_off() { cursor_visible_ = false; changes_.count(); }
  void cursor_on() { cursor_visible_ = true; changes_.count(); }
  void set_page(int page);

  // Monochrome adapter's video signal (screen blanking of display type 0).
  void set_video(bool on) {
    video_on_ = on;
    changes_.count();
  }

  int active_page() const { return page_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool video_on() const { return video_on_; }
  const Page& page(int p) const { return pages_[p]; }
  int cursor_row() const { return cursor_[page_].row + 1; }
  int cursor_col() const { return cursor_[page_].col + 1; }

  // Text of one row of a page (1-based), trailing blanks kept; for tests and dumps.
  std::string row_text(int row, int page = -1) const;
  // The displayed page as 25 lines with trailing blanks removed.
  std::string dump(int page = -1) const;
  uint8_t attr_at(int row, int col, int page = -1) const;

  // Grows with every change of this buffer (a write, a move of the cursor, an
  // assignment), so a painter can tell "nothing new since I painted" without
  // comparing cells. Two buffers' numbers say nothing about each other.
  uint64_t change_number() const { return changes_.number(); }

  // Equal buffers show the same and stay equal under the same writes: every page's
  // cells and cursor (a hidden page's come back when it is shown), the displayed page,
  // cursor visibility, the video signal and the colours a clear or scroll fills with.
  bool operator==(const ScreenBuffer&) const = default;

 private:
  // Takes no part in comparing buffers; an assignment is a change of the buffer
  // assigned to, so its number never goes back.
  class ChangeCount {
   public:
    ChangeCount() = default;
    ChangeCount(const ChangeCount&) {}
    ChangeCount& operator=(const ChangeCount&) {
      count();
      return *this;
    }
    void count() { ++number_; }
    uint64_t number() const { return number_; }
    bool operator==(const ChangeCount&) const { return true; }

   private:
    uint64_t number_ = 0;
  };

  struct Pos {
    int row = 0;
    int col = 0;
    bool operator==(const Pos&) const = default;
  };
  void scroll_up(uint8_t attr);
  void write_from(int row, int col, std::string_view text, uint8_t attr);

  std::array<Page, kPages> pages_{};
  std::array<Pos, kPages> cursor_{};
  int page_ = 0;
  uint8_t default_attr_ = 0x07;
  bool cursor_visible_ = true;
  bool video_on_ = true;
  ChangeCount changes_;
};

inline uint8_t make_attr(int fg, int bg) { return uint8_t(((bg & 0x0F) << 4) | (fg & 0x0F)); }

}  // namespace morb
