// Opening and closing effects: explode from the centre, grow from the
// top-left corner, roll down and up, or all at once. Each step is paced
// through the workstation so that it is seen on a terminal and costs no
// time headless.
#include <algorithm>
#include <vector>

#include "platform/console.h"
#include "winkit/window.h"

namespace winkit {

namespace {

struct Rect {
  int top, left, bottom, right;
};

void Pace(int count) { pc::PaceStep(static_cast<unsigned>(std::max(count, 0))); }

// Pause between explode steps: the base count less 200 per step, so that
// large windows take no longer than small ones; never less than half the
// base, so that every step can be seen.
int ExplodePause(int steps) { return std::max(effect_delay - 200 * steps, effect_delay / 2); }

void BlitRowSpan(int row, int left, int right) {
  if (right >= left) VideoWrite(row, left, &composite[row * kScreenCols + left], right - left + 1);
}

// Copies the cells of outer that are not in inner (which may be empty).
void BlitRing(const Rect& outer, const Rect* inner) {
  for (int row = outer.top; row <= outer.bottom; ++row) {
    if (inner != nullptr && row >= inner->top && row <= inner->bottom) {
      BlitRowSpan(row, outer.left, inner->left - 1);
      BlitRowSpan(row, inner->right + 1, outer.right);
    } else {
      BlitRowSpan(row, outer.left, outer.right);
    }
  }
}

// The concentric rectangles of the explode effect, smallest first: one row
// and two columns more on every side per step.
std::vector<Rect> ExplodeSteps(const WinRecord& w) {
  const int centre_row = (w.top + w.bottom) / 2;
  const int centre_col = (w.left + w.right) / 2;
  std::vector<Rect> steps;
  for (int k = 0;; ++k) {
    const Rect r{std::max<int>(w.top, centre_row - k), std::max<int>(w.left, centre_col - 2 * k),
                 std::min<int>(w.bottom, centre_row + k),
                 std::min<int>(w.right, centre_col + 1 + 2 * k)};
    steps.push_back(r);
    if (r.top == w.top && r.left == w.left && r.bottom == w.bottom && r.right == w.right) break;
  }
  return steps;
}

void Explode(const WinRecord& w, bool opening) {
  const std::vector<Rect> steps = ExplodeSteps(w);
  const int n = static_cast<int>(steps.size());
  const int pause = ExplodePause(n);
  for (int i = 0; i < n; ++i) {
    const int k = opening ? i : n - 1 - i;
    BlitRing(steps[static_cast<size_t>(k)], k > 0 ? &steps[static_cast<size_t>(k - 1)] : nullptr);
    if (i + 1 < n) Pace(pause);
  }
}

// Draws a frame straight onto the screen and returns what it covered.
std::vector<Cell> DrawFrame(const Rect& r, const int16_t* box, int attr) {
  std::vector<Cell> saved;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      const bool edge_row = row == r.top || row == r.bottom;
      const bool edge_col = col == r.left || col == r.right;
      if (!edge_row && !edge_col) continue;
      Cell old;
      VideoRead(row, col, &old, 1);
      saved.push_back(old);
      int ch = box[BOX_HORIZ];
      if (edge_row && edge_col && r.top != r.bottom && r.left != r.right) {
        if (row == r.top)
          ch = col == r.left ? box[BOX_TOP_LEFT] : box[BOX_TOP_RIGHT];
        else
          ch = col == r.left ? box[BOX_BOTTOM_LEFT] : box[BOX_BOTTOM_RIGHT];
      } else if (!edge_row || r.left == r.right) {
        ch = box[BOX_VERT];
      }
      const Cell cell = MakeCell(ch, attr);
      VideoWrite(row, col, &cell, 1);
    }
  }
  return saved;
}

void EraseFrame(const Rect& r, const std::vector<Cell>& saved) {
  size_t i = 0;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int col = r.left; col <= r.right; ++col) {
      if (row != r.top && row != r.bottom && col != r.left && col != r.right) continue;
      VideoWrite(row, col, &saved[i++], 1);
    }
  }
}

void Grow(const WinRecord& w, bool opening) {
  std::vector<Rect> steps;
  for (int k = 0;; ++k) {
    const Rect r{w.top, w.left, std::min<int>(w.bottom, w.top + k),
                 std::min<int>(w.right, w.left + 1 + 2 * k)};
    steps.push_back(r);
    if (r.bottom == w.bottom && r.right == w.right) break;
  }
  const int n = static_cast<int>(steps.size());
  for (int i = 0; i < n; ++i) {
    const Rect& r = steps[static_cast<size_t>(opening ? i : n - 1 - i)];
    const std::vector<Cell> saved = DrawFrame(r, WinBoxStyle[BoxStyleOf(w)], w.attr_border);
    Pace(effect_delay);
    EraseFrame(r, saved);
  }
  BlitWindow(w);
}

void Roll(const WinRecord& w, bool opening) {
  const int width = w.right - w.left + 1;
  const int height = w.bottom - w.top + 1;
  for (int i = 0; i < height; ++i) {
    if (opening) {
      // The rows already shown move down one; the next one comes in at the top.
      BiosScroll(false, 1, w.top, w.left, w.top + i, w.right, KitBlankAttr);
      VideoWrite(w.top, w.left, &composite[(w.bottom - i) * kScreenCols + w.left], width);
    } else {
      // The window moves up one row; what lies under it appears from below.
      BiosScroll(true, 1, w.top, w.left, w.bottom - i, w.right, KitBlankAttr);
      BlitRowSpan(w.bottom - i, w.left, w.right);
    }
    if (i + 1 < height) Pace(effect_delay);
  }
}

}  // namespace

void OpenEffect(const WinRecord& w) {
  switch (w.flags & WIN_EFFECT_MASK) {
    case WIN_EXPLODE:
      Explode(w, true);
      break;
    case WIN_GROW:
      Grow(w, true);
      break;
    case WIN_ROLL:
      Roll(w, true);
      break;
    default:
      BlitWindow(w);
      break;
  }
}

void CloseEffect(const WinRecord& w) {
  switch (w.flags & WIN_EFFECT_MASK) {
    case WIN_EXPLODE:
      Explode(w, false);
      break;
    case WIN_GROW:
      Grow(w, false);
      break;
    case WIN_ROLL:
      Roll(w, false);
      break;
    default:
      for (int row = w.bottom; row >= w.top; --row) BlitRowSpan(row, w.left, w.right);
      break;
  }
}

}  // namespace winkit
