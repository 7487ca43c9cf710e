#include "devices/screen_frame.hpp"

namespace morb {

ScreenFrame shown_frame(const ScreenBuffer& screen) {
  ScreenFrame frame;
  frame.cursor = {screen.cursor_row() - 1, screen.cursor_col() - 1,
                  screen.cursor_visible() && screen.video_on()};
  if (screen.video_on())
    frame.cells = screen.page(screen.active_page());
  else
    for (auto& row : frame.cells) row.fill(Cell{' ', 0});
  return frame;
}

FrameChanges frame_changes(const ScreenFrame& last, const ScreenFrame& next) {
  FrameChanges changes;
  for (int r = 0; r < ScreenBuffer::kRows; ++r) {
    const auto& before = last.cells[r];
    const auto& after = next.cells[r];
    for (int c = 0; c < ScreenBuffer::kCols;) {
      if (before[c] == after[c]) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < ScreenBuffer::kCols && before[c] != after[c]) ++c;
      changes.runs.push_back({r, start, c - start});
    }
  }
  changes.cursor_changed = last.cursor != next.cursor;
  return changes;
}

FrameChanges whole_frame_changes() {
  FrameChanges changes;
  for (int r = 0; r < ScreenBuffer::kRows; ++r) changes.runs.push_back({r, 0, ScreenBuffer::kCols});
  changes.cursor_changed = true;
  return changes;
}

}  // namespace morb
