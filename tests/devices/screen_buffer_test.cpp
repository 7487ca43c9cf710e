#include "devices/screen_buffer.hpp"

#include <gtest/gtest.h>

namespace morb {
namespace {

TEST(ScreenBuffer, TextEndingInBottomRightCornerDoesNotScroll) {
  ScreenBuffer s;
  s.write_at(1, 1, "top", 7, 0);
  s.write_at(25, 1, std::string(80, 'x'), 7, 0);
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 80);
  EXPECT_EQ(s.row_text(1).substr(0, 3), "top");
}

TEST(ScreenBuffer, EightyOneCharactersScrollOnce) {
  ScreenBuffer s;
  s.write_at(1, 1, "top", 7, 0);
  s.write_at(2, 1, "second", 7, 0);
  s.write_at(25, 1, std::string(80, 'x') + "y", 2, 1);
  EXPECT_EQ(s.row_text(1).substr(0, 6), "second");
  EXPECT_EQ(s.row_text(24), std::string(80, 'x'));
  EXPECT_EQ(s.row_text(25)[0], 'y');
  EXPECT_EQ(s.attr_at(25, 2), make_attr(2, 1));  // new bottom line takes the write's colours
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 2);
}

TEST(ScreenBuffer, WrapsToNextRow) {
  ScreenBuffer s;
  s.write_at(3, 78, "abcde", 7, 0);
  EXPECT_EQ(s.row_text(3).substr(77), "abc");
  EXPECT_EQ(s.row_text(4).substr(0, 2), "de");
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 3);
}

TEST(ScreenBuffer, NewLineOnLastRowScrollsAndStays) {
  ScreenBuffer s;
  s.write_at(1, 1, "gone", 7, 0);
  s.write_at(25, 10, "last", 7, 0);
  s.new_line();
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.row_text(24).substr(9, 4), "last");
  EXPECT_EQ(s.row_text(1).substr(0, 4), "    ");
}

TEST(ScreenBuffer, PagesAreSeparate) {
  ScreenBuffer s;
  s.write_at(5, 5, "page0", 7, 0);
  s.set_page(1);
  s.clear();
  EXPECT_EQ(s.row_text(5), std::string(80, ' '));
  s.set_page(0);
  EXPECT_EQ(s.row_text(5).substr(4, 5), "page0");
  EXPECT_EQ(s.cursor_row(), 5);
}

}  // namespace
}  // namespace morb
