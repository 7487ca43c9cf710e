#include "devices/screen_frame.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace morb {
namespace {

ScreenFrame frame_of(char ch) {
  ScreenFrame f;
  for (auto& row : f.cells) row.fill(Cell{ch, 0x07});
  return f;
}

struct ChangeCase {
  std::string name;
  std::function<void(ScreenFrame&)> change;  // applied to a copy of the last frame
  std::vector<CellRun> runs;
  bool cursor_changed;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class FrameChangesTable : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FrameChangesTable, FindsExactlyWhatDiffers) {
  const ScreenFrame last = frame_of('.');
  ScreenFrame next = last;
  GetParam().change(next);
  const FrameChanges changes = frame_changes(last, next);
  EXPECT_EQ(changes.runs, GetParam().runs);
  EXPECT_EQ(changes.cursor_changed, GetParam().cursor_changed);
  EXPECT_EQ(changes.empty(), GetParam().runs.empty() && !GetParam().cursor_changed);
}

std::vector<CellRun> every_row() {
  std::vector<CellRun> runs;
  for (int r = 0; r < ScreenBuffer::kRows; ++r) runs.push_back({r, 0, ScreenBuffer::kCols});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameChangesTable,
    ::testing::Values(
        ChangeCase{"identical", [](ScreenFrame&) {}, {}, false},
        ChangeCase{"one_cell", [](ScreenFrame& f) { f.cells[4][9].ch = 'x'; }, {{4, 9, 1}}, false},
        ChangeCase{"run_on_a_row",
                   [](ScreenFrame& f) {
                     for (int c = 6; c < 11; ++c) f.cells[2][c].ch = 'r';
                   },
                   {{2, 6, 5}},
                   false},
        ChangeCase{"two_runs_on_a_row_split_by_an_unchanged_cell",
                   [](ScreenFrame& f) {
                     f.cells[7][0].ch = 'a';
                     f.cells[7][1].ch = 'b';
                     f.cells[7][3].ch = 'c';
                   },
                   {{7, 0, 2}, {7, 3, 1}},
                   false},
        ChangeCase{"run_over_the_end_of_a_row_splits_in_two",
                   [](ScreenFrame& f) {
                     f.cells[3][78].ch = 'a';
                     f.cells[3][79].ch = 'b';
                     f.cells[4][0].ch = 'c';
                   },
                   {{3, 78, 2}, {4, 0, 1}},
                   false},
        ChangeCase{"attribute_only",
                   [](ScreenFrame& f) {
                     for (int c = 20; c < 23; ++c) f.cells[10][c].attr = 0x1E;
                   },
                   {{10, 20, 3}},
                   false},
        ChangeCase{"cursor_position_only", [](ScreenFrame& f) { f.cursor.col = 5; }, {}, true},
        ChangeCase{"cursor_visibility_only", [](ScreenFrame& f) { f.cursor.visible = false; }, {}, true},
        ChangeCase{"full_change",
                   [](ScreenFrame& f) {
                     f = frame_of('#');
                     f.cursor = {24, 79, false};
                   },
                   every_row(), true},
        ChangeCase{"last_cell_of_the_screen", [](ScreenFrame& f) { f.cells[24][79].ch = 'z'; },
                   {{24, 79, 1}}, false},
        ChangeCase{"first_cell_of_the_screen", [](ScreenFrame& f) { f.cells[0][0].attr = 0x70; },
                   {{0, 0, 1}}, false}),
    [](const auto& info) { return info.param.name; });

TEST(FrameChanges, WholeFrameCoversEveryCellAndTheCursor) {
  const FrameChanges whole = whole_frame_changes();
  EXPECT_EQ(whole.runs, every_row());
  EXPECT_TRUE(whole.cursor_changed);
}

TEST(ShownFrame, IsTheDisplayedPageAndItsCursor) {
  ScreenBuffer s;
  s.write_at(3, 5, "zero", 2, 1);
  s.set_page(1);
  s.write_at(10, 1, "one", 7, 0);
  s.cursor_off();
  ScreenFrame f = shown_frame(s);
  EXPECT_EQ(f.cells, s.page(1));
  EXPECT_EQ(f.cursor, (FrameCursor{9, 3, false}));
  s.set_page(0);
  s.cursor_on();
  f = shown_frame(s);
  EXPECT_EQ(f.cells, s.page(0));
  EXPECT_EQ(f.cells[2][4], (Cell{'z', make_attr(2, 1)}));
  EXPECT_EQ(f.cursor, (FrameCursor{2, 8, true}));
}

TEST(ShownFrame, VideoOffShowsABlackScreenWithTheCursorHidden) {
  ScreenBuffer s;
  s.write_at(12, 40, "text", 15, 4);
  s.set_video(false);
  ScreenFrame f = shown_frame(s);
  for (const auto& row : f.cells)
    for (const Cell& c : row) ASSERT_EQ(c, (Cell{' ', 0}));
  EXPECT_EQ(f.cursor, (FrameCursor{11, 43, false}));
  s.set_video(true);
  EXPECT_NE(shown_frame(s), f);
  EXPECT_EQ(shown_frame(s).cells, s.page(0));
}

}  // namespace
}  // namespace morb
