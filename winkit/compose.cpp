// Composition of the screen: the background image with the shown windows
// painted over it in z-order, kept in the composite image and copied to
// video memory only where something changed.
#include <algorithm>
#include <cstring>

#include "winkit/window.h"

namespace winkit {

namespace {

Cell& CompositeAt(int row, int col) { return composite[row * kScreenCols + col]; }

void PutComposite(int row, int col, int ch, int attr) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return;
  CompositeAt(row, col) = MakeCell(ch, attr);
}

// Position of a scroll marker along a border with v cells visible out of t,
// the view starting at o; -1 when everything is visible.
int MarkerPosition(int v, int t, int o) {
  if (t <= v) return -1;
  int p = v * ((o * 100) / (t - v)) / 100;
  if (p == 0) p = 1;
  if (p == 1 && o != 0) p = 2;
  if (p == v && o != t - v) p = v - 1;
  return p;
}

void DrawBorder(const WinRecord& w) {
  const int16_t* box = WinBoxStyle[BoxStyleOf(w)];
  const int attr = w.attr_border;
  // The rectangle in locals: the stores into the composite image could
  // otherwise be taken to change the record.
  const int top = w.top, left = w.left, bottom = w.bottom, right = w.right;
  const Cell horizontal = MakeCell(box[BOX_HORIZ], attr);
  const Cell vertical = MakeCell(box[BOX_VERT], attr);
  const int first = std::max(left + 1, 0);
  const int last = std::min(right - 1, kScreenCols - 1);
  for (const int row : {top, bottom}) {
    if (row < 0 || row >= kScreenRows || first > last) continue;
    std::fill(&CompositeAt(row, first), &CompositeAt(row, last) + 1, horizontal);
  }
  for (int row = std::max(top + 1, 0); row < std::min(bottom, kScreenRows); ++row) {
    if (left >= 0 && left < kScreenCols) CompositeAt(row, left) = vertical;
    if (right >= 0 && right < kScreenCols) CompositeAt(row, right) = vertical;
  }
  PutComposite(top, left, box[BOX_TOP_LEFT], attr);
  PutComposite(top, right, box[BOX_TOP_RIGHT], attr);
  PutComposite(bottom, left, box[BOX_BOTTOM_LEFT], attr);
  PutComposite(bottom, right, box[BOX_BOTTOM_RIGHT], attr);

  if (w.title != nullptr && w.title[0] != '\0') {
    const int inner = w.right - w.left - 1;
    const int length = std::min(static_cast<int>(std::strlen(w.title)), inner);
    const int start = w.left + 1 + (inner - length) / 2;
    for (int i = 0; i < length; ++i) {
      PutComposite(w.top, start + i, static_cast<uint8_t>(w.title[i]), w.attr_title);
    }
  }

  if ((w.flags & WIN_MARKERS) != 0) {
    const int row_mark = MarkerPosition(InnerRows(w), w.virt_rows, w.view_row);
    if (row_mark >= 0) PutComposite(w.top + row_mark, w.left, box[BOX_CROSS], attr);
    const int col_mark = MarkerPosition(InnerCols(w), w.virt_cols, w.view_col);
    if (col_mark >= 0) PutComposite(w.bottom, w.left + col_mark, box[BOX_CROSS], attr);
  }
}

// The first cell at or after from where a and b differ, or n; four cells
// are compared at a time while they are the same.
int NextDifferent(const Cell* a, const Cell* b, int from, int n) {
  while (from + 4 <= n) {
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a + from, sizeof x);
    std::memcpy(&y, b + from, sizeof y);
    if (x != y) break;
    from += 4;
  }
  while (from < n && a[from] == b[from]) ++from;
  return from;
}

// run(first, count) for each run of cells where now differs from was,
// first to last; run may make was what now holds there.
template <class Run>
void ForEachChangedRun(const Cell* now, const Cell* was, int n, Run run) {
  if (std::memcmp(now, was, sizeof(Cell) * static_cast<size_t>(n)) == 0) return;
  int at = 0;
  while ((at = NextDifferent(now, was, at, n)) < n) {
    const int start = at;
    while (at < n && now[at] != was[at]) ++at;
    run(start, at - start);
  }
}

// True when a shown window above win in the z-order satisfies reaches.
template <class Reaches>
bool AnyShownAbove(int win, Reaches reaches) {
  int i = 0;
  while (i < shown_count && z_order[i] != win) ++i;
  for (++i; i < shown_count; ++i) {
    const WinRecord& above = WinTable[z_order[i]];
    if ((above.flags & WIN_SHOWN) != 0 && reaches(above)) return true;
  }
  return false;
}

}  // namespace

void ClampView(WinRecord& w) {
  const int max_row = std::max(0, w.virt_rows - InnerRows(w));
  const int max_col = std::max(0, w.virt_cols - InnerCols(w));
  w.view_row = static_cast<int32_t>(std::clamp(static_cast<int>(w.view_row), 0, max_row));
  w.view_col = static_cast<int16_t>(std::clamp(static_cast<int>(w.view_col), 0, max_col));
}

namespace {

// The rows of w's inner rectangle under its view, as far as they lie on
// the screen: row(screen row, screen column, the contents cells shown
// there, how many) for each.
template <class Row>
void ForEachShownRow(WinRecord& w, Row row) {
  const int b = BorderWidth(w);
  const int rows = InnerRows(w);
  const int cols = InnerCols(w);
  ReadyRows(w, w.view_row, w.view_row + rows);
  // The columns of the inner rectangle that lie on the screen.
  const int first = std::max(0, -(w.left + b));
  const int last = std::min(cols, kScreenCols - (w.left + b));
  if (first >= last) return;
  for (int i = 0; i < rows; ++i) {
    const int screen_row = w.top + b + i;
    if (screen_row < 0 || screen_row >= kScreenRows) continue;
    row(screen_row, w.left + b + first, CellAt(w, w.view_row + i, w.view_col + first),
        last - first);
  }
}

}  // namespace

void DrawWindow(WinRecord& w) {
  ClampView(w);
  if (Bordered(w)) DrawBorder(w);
  ForEachShownRow(w, [](int row, int col, const Cell* cells, int n) {
    std::memcpy(&CompositeAt(row, col), cells, sizeof(Cell) * static_cast<size_t>(n));
  });
}

void Recompose() {
  for (int i = 0; i < shown_count; ++i) {
    WinRecord& w = WinTable[z_order[i]];
    if ((w.flags & WIN_SHOWN) != 0) DrawWindow(w);
  }
}

void BlitRect(int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenCols - 1);
  for (int row = top; row <= bottom; ++row) {
    VideoWrite(row, left, &CompositeAt(row, left), right - left + 1);
  }
}

void BlitWindow(const WinRecord& w) { BlitRect(w.top, w.left, w.bottom, w.right); }

namespace {

// True when the rectangle of w is the top of the screen there: no shown
// window above it in the z-order reaches into it.
bool OnTop(const WinRecord& w) {
  const auto win = static_cast<int16_t>(&w - WinTable);
  if (std::find(z_order, z_order + shown_count, win) == z_order + shown_count) return false;
  return !AnyShownAbove(win, [&w](const WinRecord& above) {
    return above.top <= w.bottom && above.bottom >= w.top && above.left <= w.right &&
           above.right >= w.left;
  });
}

// Copies the runs of now that differ from shown into shown and video
// memory, at screen row, from column col on.
void WriteChanged(int row, int col, const Cell* now, Cell* shown, int n) {
  ForEachChangedRun(now, shown, n, [&](int start, int count) {
    std::memcpy(shown + start, now + start, sizeof(Cell) * static_cast<size_t>(count));
    VideoWrite(row, col + start, shown + start, count);
  });
}

}  // namespace

void RecomposeAndBlit(WinRecord& w) {
  const int top = std::max<int>(w.top, 0);
  const int left = std::max<int>(w.left, 0);
  const int bottom = std::min<int>(w.bottom, kScreenRows - 1);
  const int right = std::min<int>(w.right, kScreenCols - 1);
  if (top > bottom || left > right) {
    Recompose();
    return;
  }
  // A window on top whose border has no scroll markers: only its inner
  // rectangle can change, to what its contents hold under the new view.
  // Those cells are compared with what the screen shows and the changed
  // runs written, without composing the screen again.
  if ((w.flags & WIN_MARKERS) == 0 && OnTop(w)) {
    ClampView(w);
    ForEachShownRow(w, [](int row, int col, const Cell* cells, int n) {
      WriteChanged(row, col, cells, &CompositeAt(row, col), n);
    });
    return;
  }
  // What the screen shows before: the composite image (copied whole, one
  // block of a fixed size being cheaper than a copy per row).
  const int width = right - left + 1;
  Cell before[kScreenCells];
  std::memcpy(before, composite, sizeof before);
  Recompose();
  // Each run of changed cells is copied; a cell that already shows what
  // the recomposed screen has there is left as it is.
  for (int row = top; row <= bottom; ++row) {
    const Cell* was = &before[row * kScreenCols + left];
    const Cell* now = &CompositeAt(row, left);
    ForEachChangedRun(now, was, width, [&](int start, int count) {
      VideoWrite(row, left + start, now + start, count);
    });
  }
}

void RestoreRect(int top, int left, int bottom, int right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenCols - 1);
  for (int row = top; row <= bottom; ++row) {
    std::memcpy(&CompositeAt(row, left), &background[row * kScreenCols + left],
                sizeof(Cell) * static_cast<size_t>(right - left + 1));
  }
}

bool CellCovered(int win, int row, int col) {
  return AnyShownAbove(win, [row, col](const WinRecord& above) {
    return row >= above.top && row <= above.bottom && col >= above.left && col <= above.right;
  });
}

void ShowCell(int win, int row, int col) {
  WinRecord& w = WinTable[win];
  if ((w.flags & WIN_SHOWN) == 0) return;
  if (row < w.view_row || row >= w.view_row + InnerRows(w)) return;
  if (col < w.view_col || col >= w.view_col + InnerCols(w)) return;
  const int b = BorderWidth(w);
  const int screen_row = w.top + b + row - w.view_row;
  const int screen_col = w.left + b + col - w.view_col;
  if (overlap_check != 0 && CellCovered(win, screen_row, screen_col)) return;
  ReadyRows(w, row, row + 1);
  const Cell cell = w.contents[row * w.virt_cols + col];
  CompositeAt(screen_row, screen_col) = cell;
  VideoWrite(screen_row, screen_col, &cell, 1);
}

}  // namespace winkit
