#pragma once
// What the terminal shows at one moment, as plain data: the displayed page's cells
// and the cursor. A renderer keeps the frame it last presented and writes only the
// cells frame_changes finds between that frame and the next.
#include <vector>

#include "devices/screen_buffer.hpp"

namespace morb {

struct FrameCursor {
  int row = 0;  // 0-based, as the cells are indexed
  int col = 0;
  bool visible = true;
  bool operator==(const FrameCursor&) const = default;
};

struct ScreenFrame {
  ScreenBuffer::Page cells{};
  FrameCursor cursor;
  bool operator==(const ScreenFrame&) const = default;
};

// The displayed page and its cursor; with the video signal off, a black screen
// with the cursor hidden where it stands.
ScreenFrame shown_frame(const ScreenBuffer& screen);

// Changed cells next to each other on one row; the new cells are the next frame's.
struct CellRun {
  int row = 0;
  int col = 0;
  int length = 0;
  bool operator==(const CellRun&) const = default;
};

struct FrameChanges {
  std::vector<CellRun> runs;   // top to bottom, left to right
  bool cursor_changed = false;  // position or visibility
  bool empty() const { return runs.empty() && !cursor_changed; }
};

FrameChanges frame_changes(const ScreenFrame& last, const ScreenFrame& next);
// Everything, for a terminal whose contents are unknown.
FrameChanges whole_frame_changes();

}  // namespace morb
