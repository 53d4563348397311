// Moving and sizing the current window with the arrow keys.
#include "winkit/winmove.h"

#include <algorithm>

#include "winkit/keys.h"
#include "winkit/window.h"

namespace winkit {

namespace {

// Both prompts are written from column 3 of the prompt row, so their equal length lets one replace
// the other completely.
constexpr const char* kMovePrompt =
    " Use Arrows to Move Window -- Press End to Change Size -- Return to Quit";
constexpr const char* kSizePrompt =
    " Use Arrows to Change Size -- Press End to Move Window -- Return to Quit";

struct Frame {
  int top, left, bottom, right;
};

// Holds for positions inside the rectangle. Both callers scan from corner to corner, so no outside
// position gets here.
bool OnFrame(const Frame& f, int row, int col) {
  return row == f.top || row == f.bottom || col == f.left || col == f.right;
}

// The frame is drawn on the screen only; the composite image keeps what
// lies under it.
void DrawFrame(const Frame& f, int attr) {
  const int16_t* box = WinBoxStyle[1];
  for (int row = f.top; row <= f.bottom; ++row) {
    for (int col = f.left; col <= f.right; ++col) {
      if (!OnFrame(f, row, col)) continue;
      int ch = box[BOX_HORIZ];
      // The corners come before the sides because a corner cell also passes the side test. What is
      // left keeps the horizontal piece.
      if (row == f.top && col == f.left)
        ch = box[BOX_TOP_LEFT];
      else if (row == f.top && col == f.right)
        ch = box[BOX_TOP_RIGHT];
      else if (row == f.bottom && col == f.left)
        ch = box[BOX_BOTTOM_LEFT];
      else if (row == f.bottom && col == f.right)
        ch = box[BOX_BOTTOM_RIGHT];
      else if (col == f.left || col == f.right)
        ch = box[BOX_VERT];
      const Cell cell = MakeCell(ch, attr);
      VideoWrite(row, col, &cell, 1);
    }
  }
}

void EraseFrame(const Frame& f) {
  for (int row = f.top; row <= f.bottom; ++row) {
    for (int col = f.left; col <= f.right; ++col) {
      // DrawFrame never wrote to composite, so its cells still show what the frame covered.
      if (OnFrame(f, row, col)) VideoWrite(row, col, &composite[row * kScreenCols + col], 1);
    }
  }
}

void ShowPrompt(int prompt, bool sizing) {
  if (prompt > 0) WinPutsAt(prompt, 0, 3, sizing ? kSizePrompt : kMovePrompt);
}

// One arrow key applied to the frame; false when the key is not an arrow.
bool Step(Frame& f, int key, bool sizing, const WinRecord& w) {
  const int b2 = 2 * BorderWidth(w);
  if (!sizing) {
    if (key == KeyCursorUp) {
      if (f.top > 0) --f.top, --f.bottom;
    } else if (key == KeyCursorDown) {
      if (f.bottom < kScreenRows - 1) ++f.top, ++f.bottom;
    } else if (key == KeyCursorLeft) {
      if (f.left > 0) --f.left, --f.right;
    } else if (key == KeyCursorRight) {
      if (f.right < kScreenCols - 1) ++f.left, ++f.right;
    } else {
      return false;
    }
    return true;
  }
  if (key == KeyCursorUp) {
    // Stops with one inner row left: with b2 = 2 and top 5, bottom goes no lower than 7.
    if (f.bottom > f.top + b2) --f.bottom;
  } else if (key == KeyCursorLeft) {
    if (f.right > f.left + b2) --f.right;
  } else if (key == KeyCursorDown) {
    // Compares the inner rows with the virtual rows. With virt_rows 10, b2 = 2 and top 5, bottom
    // 15 gives 9 and may grow, while 16 gives 10 and stays.
    if (f.bottom - f.top + 1 - b2 < w.virt_rows && f.bottom < kScreenRows - 1) ++f.bottom;
  } else if (key == KeyCursorRight) {
    if (f.right - f.left + 1 - b2 < w.virt_cols && f.right < kScreenCols - 1) ++f.right;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void MoveAndSize() {
  const int win = WinCurrent;
  WinRecord* w = OpenWindow(win);
  if (w == nullptr || (w->flags & WIN_SHOWN) == 0 || (w->flags & WIN_FIXED) != 0) return;

  move_in_progress = 1;
  const int16_t saved_overlap = overlap_check;
  overlap_check = 1;

  const int prompt = WinOpen(kScreenRows - 1, 0, kScreenRows - 1, kScreenCols - 2, nullptr,
                             WIN_SHOWN, 0, 0, -1, ' ');
  bool sizing = false;
  ShowPrompt(prompt, sizing);
  // Only this copy changes during the loop; the window's record keeps the old rectangle until the
  // user is done.
  Frame frame{w->top, w->left, w->bottom, w->right};
  DrawFrame(frame, w->attr_border);

  for (;;) {
    const int key = KeyGet();
    // The three keys end the loop alike. KeyAbort does not bring the old place back: the frame as
    // it stands is applied.
    if (key == KEY_ENTER || key == KeyAbort || key == move_key) break;
    Frame next = frame;
    if (key == KEY_END) {
      sizing = !sizing;
      // The frame may cross the prompt row, so it is taken off before the new text is written and
      // drawn again on top below.
      EraseFrame(frame);
      ShowPrompt(prompt, sizing);
    } else if (!Step(next, key, sizing, *w)) {
      continue;
    } else {
      EraseFrame(frame);
    }
    frame = next;
    DrawFrame(frame, w->attr_border);
  }
  EraseFrame(frame);

  if (prompt > 0) WinClose(prompt);
  WinCurrent = static_cast<int16_t>(win);
  cursor_row = w->cursor_row;
  cursor_col = w->cursor_col;

  // The window is hidden while its record still holds the old rectangle, and shown once the new
  // one is complete.
  WinHide(win);
  const int b2 = 2 * BorderWidth(*w);
  w->top = static_cast<int16_t>(frame.top);
  w->left = static_cast<int16_t>(frame.left);
  // Step limits growth, but a window that was already larger than its virtual area is cut here.
  // With top 3, virt_rows 10 and b2 = 2, bottom is at most 14.
  w->bottom = static_cast<int16_t>(std::min(frame.bottom, frame.top + w->virt_rows - 1 + b2));
  w->right = static_cast<int16_t>(std::min(frame.right, frame.left + w->virt_cols - 1 + b2));
  w->view_row = 0;
  w->view_col = 0;
  FollowCursor(*w);
  WinShow(win);

  overlap_check = saved_overlap;
  move_in_progress = 0;
}

}  // namespace winkit
