#include "devices/screen_buffer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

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

// Two buffers that began alike, one of them changed by an operation.
struct DifferenceCase {
  std::string name;
  std::function<void(ScreenBuffer&)> change;
};
void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

class ScreenBufferEquality : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(ScreenBufferEquality, EveryShownOrLaterShownStateCounts) {
  ScreenBuffer a;
  a.write_at(2, 2, "same start", 7, 0);
  ScreenBuffer b = a;
  ASSERT_EQ(a, b);
  const uint64_t before = b.change_number();
  GetParam().change(b);
  EXPECT_NE(a, b);
  // What a painter is told: something new to show.
  EXPECT_GT(b.change_number(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenBufferEquality,
    ::testing::Values(
        DifferenceCase{"character", [](ScreenBuffer& s) { s.write_at(2, 2, "S", 7, 0); }},
        DifferenceCase{"attribute_only", [](ScreenBuffer& s) { s.write_at(2, 2, "s", 7, 1); }},
        DifferenceCase{"cursor_position", [](ScreenBuffer& s) { s.go_to(20, 1); }},
        DifferenceCase{"cursor_visibility", [](ScreenBuffer& s) { s.cursor_off(); }},
        DifferenceCase{"shown_page", [](ScreenBuffer& s) { s.set_page(1); }},
        DifferenceCase{"hidden_page_cells",
                       [](ScreenBuffer& s) {
                         s.set_page(1);
                         s.write_at(1, 1, "x", 7, 0);
                         s.go_to(1, 1);
                         s.set_page(0);
                       }},
        DifferenceCase{"hidden_page_cursor",
                       [](ScreenBuffer& s) {
                         s.set_page(1);
                         s.go_to(9, 9);
                         s.set_page(0);
                       }},
        DifferenceCase{"video_signal", [](ScreenBuffer& s) { s.set_video(false); }}),
    [](const auto& info) { return info.param.name; });

TEST(ScreenBufferEquality, SameScreenByDifferentWritesIsEqual) {
  ScreenBuffer a;
  a.write_at(5, 1, "abc", 2, 0);
  ScreenBuffer b;
  b.write_at(5, 1, "xyz", 2, 0);
  b.go_to(5, 1);
  b.write("ab", 2, 0);
  b.write("c", 2, 0);
  EXPECT_EQ(a, b);
}

// The change number a painter goes by: equal buffers may have any numbers, and a
// buffer assigned to counts a change, even an assignment of what it holds.
TEST(ScreenBufferChanges, AssignedOrWrittenTheNumberGrows) {
  ScreenBuffer a;
  a.write_at(1, 1, "x", 7, 0);
  a.write_at(1, 1, "x", 7, 0);
  ScreenBuffer b;
  b.write_at(1, 1, "x", 7, 0);
  ASSERT_EQ(a, b);
  EXPECT_NE(a.change_number(), b.change_number());
  const uint64_t before = b.change_number();
  b = a;
  EXPECT_GT(b.change_number(), before);
  const struct {
    const char* what;
    std::function<void(ScreenBuffer&)> change;
  } writes[] = {
      {"write", [](ScreenBuffer& s) { s.write("y", 7, 0); }},
      {"write_plain", [](ScreenBuffer& s) { s.write_plain("y"); }},
      {"new_line", [](ScreenBuffer& s) { s.new_line(); }},
      {"clear", [](ScreenBuffer& s) { s.clear(); }},
      {"clear_colours", [](ScreenBuffer& s) { s.clear_colours(2, 1); }},
      {"cursor_on", [](ScreenBuffer& s) { s.cursor_on(); }},
  };
  for (const auto& w : writes) {
    const uint64_t was = b.change_number();
    w.change(b);
    EXPECT_GT(b.change_number(), was) << w.what;
  }
}

// Cells alike, but a clear would fill them with different colours.
TEST(ScreenBufferEquality, ClearColoursCount) {
  ScreenBuffer a;
  a.write_at(1, 1, std::string(ScreenBuffer::kCols * ScreenBuffer::kRows, ' '), 2, 1);
  a.go_to(1, 1);
  ScreenBuffer b;
  b.clear_colours(2, 1);
  ASSERT_EQ(a.page(0), b.page(0));
  ASSERT_EQ(a.cursor_row(), b.cursor_row());
  ASSERT_EQ(a.cursor_col(), b.cursor_col());
  EXPECT_NE(a, b);
  a.clear_colours(2, 1);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace morb
