// The window table: opening, showing, hiding, selecting, closing and
// scrolling windows, and the cursor.
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/program_state.h"
#include "winkit/window.h"

namespace {
// Bordered, shown, with the cursor: what WinOpenDefault opens.
constexpr int16_t kDefaultFlags = WIN_BORDER | WIN_SHOWN | WIN_CURSOR;
}  // namespace

// Keeps the record of each window, indexed by handle, and the z-order list that decides which
// window lies on top. Opening claims a free record, allocates its contents and draws it;
// selecting, hiding and closing rebuild the composite image from the background and the windows
// still shown. The image is changed first, and a blit or an effect follows it. Long contents
// buffers are filled block by block as rows are reached, so code that touches rows must make them
// ready first. WinCurrent names the window that owns the cursor, and cursor_row and cursor_col
// mirror that window's position.
WinRecord WinTable[WIN_TABLE_SIZE];
int16_t WinCurrent = 0;
int16_t WinDefaultFlags = kDefaultFlags;

namespace winkit {

int16_t open_count = 0;
int16_t shown_count = 0;
int16_t z_order[WIN_TABLE_SIZE];

namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

int ZIndex(int win) {
  for (int i = 0; i < shown_count; ++i) {
    if (z_order[i] == win) return i;
  }
  return -1;
}

// Closes the gap and keeps the order of the rest: 3, 5, 2 without 5 becomes 3, 2. A handle that is
// not listed is ignored, which WinClose relies on for a window that was never shown.
void ZRemove(int win) {
  const int i = ZIndex(win);
  if (i < 0) return;
  std::copy(z_order + i + 1, z_order + shown_count, z_order + i);
  --shown_count;
}

// Does not look for duplicates: callers first remove the handle or know it is not listed. One
// entry per handle is also what keeps the list within its array.
void ZAppend(int win) { z_order[shown_count++] = I16(win); }

// A window of more cells than this gets its rows when they are first
// reached rather than when it opens (a pick list of a long list).
constexpr size_t kLazyCells = 8192;

size_t ContentsBytes(const WinRecord& w) {
  return static_cast<size_t>(w.virt_rows) * static_cast<size_t>(w.virt_cols) * sizeof(Cell);
}

// A long buffer is a mapping of its own in small pages, so that only the
// pages of rows that are reached are ever touched: from the heap (large
// pages) one row would bring in two megabytes.
Cell* AllocateContents(size_t cells) {
  // Heap cells come back uninitialised, so the caller has to fill them before anything is drawn.
  if (cells <= kLazyCells) return new (std::nothrow) Cell[cells];
  const size_t bytes = cells * sizeof(Cell);
  void* map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  // Advice only: where the host has no large pages it changes nothing.
  ::madvise(map, bytes, MADV_NOHUGEPAGE);
  return static_cast<Cell*>(map);
}

void FreeContents(WinRecord& w) {
  // The size must choose the same branch as in AllocateContents, since a mapping and a heap array
  // are released differently. virt_rows and virt_cols must therefore still hold the values used
  // for the allocation.
  if (ContentsBytes(w) > kLazyCells * sizeof(Cell)) {
    if (w.contents != nullptr) ::munmap(w.contents, ContentsBytes(w));
  } else {
    delete[] w.contents;
  }
  delete[] w.ready_blocks;
  w.contents = nullptr;
  w.ready_blocks = nullptr;
}

// Leaves null pointers and cleared flags, so the slot counts as free and freeing it again does
// nothing.
void FreeRecord(WinRecord& w) {
  FreeContents(w);
  delete[] w.title;
  w = WinRecord{};
}

}  // namespace

namespace {

// Fills [first, last) with cell, a block of cells at a time (a cell-by-cell
// loop of 16-bit stores is several times slower over a long list's rows).
void FillCells(Cell* first, Cell* last, Cell cell) {
  constexpr size_t kBlock = 32;
  Cell block[kBlock];
  std::fill(std::begin(block), std::end(block), cell);
  auto left = static_cast<size_t>(last - first);
  for (; left >= kBlock; left -= kBlock, first += kBlock) std::memcpy(first, block, sizeof block);
  // Copies the remainder of fewer than 32 cells: 70 cells are two blocks and then 6.
  std::memcpy(first, block, left * sizeof(Cell));
}

void FillContents(WinRecord& w) {
  FillCells(CellAt(w, 0), CellAt(w, w.virt_rows), MakeCell(w.fill, w.attr_blank));
}

}  // namespace

// Works in whole blocks: a request for rows 40 to 69 readies blocks 1 and 2, which are rows 32 to
// 95 if the contents reach that far. A block that is already ready is skipped, so text written
// there later is not overwritten.
void FillRows(WinRecord& w, int32_t first, int32_t last) {
  first = std::max(first, int32_t{0});
  last = std::min(last, w.virt_rows);
  if (first >= last || w.ready_blocks == nullptr) return;
  for (int32_t block = first / kReadyBlock; block <= (last - 1) / kReadyBlock; ++block) {
    if (w.ready_blocks[block] != 0) continue;
    // Ready before the source writes: what it calls may reach these rows.
    w.ready_blocks[block] = 1;
    const int32_t from = block * kReadyBlock;
    const int32_t to = std::min(from + kReadyBlock, w.virt_rows);
    FillCells(CellAt(w, from), CellAt(w, to), MakeCell(w.fill, w.attr_blank));
    // With source_rows 40, block 1 passes rows 32 to 39 to the source and leaves the rest of the
    // block blank.
    if (w.row_source != nullptr && from < w.source_rows) {
      w.row_source(w, from, std::min(to, w.source_rows));
    }
  }
}

// Answers by block, not by row: once row 5 has been reached, rows 0 to 31 all count as touched.
// Without block flags every row already holds its cells, hence false.
bool RowsUntouched(const WinRecord& w, int32_t first, int32_t last) {
  if (w.ready_blocks == nullptr) return false;
  first = std::max(first, int32_t{0});
  last = std::min(last, w.virt_rows);
  for (int32_t block = first / kReadyBlock; first < last && block <= (last - 1) / kReadyBlock;
       ++block) {
    if (w.ready_blocks[block] != 0) return false;
  }
  return true;
}

// Writes nothing yet. Blocks that are already ready never reach the source, which is why the rows
// must be untouched when it is set.
void SetRowSource(WinRecord& w, void (*source)(WinRecord&, int32_t, int32_t), int32_t rows) {
  w.row_source = source;
  w.source_rows = std::min(rows, w.virt_rows);
}

void SettleRowSources() {
  for (WinRecord& w : WinTable) {
    if ((w.flags & WIN_OPEN) == 0 || w.row_source == nullptr) continue;
    // Must come before the source is dropped, because FillRows calls it through the record. Blocks
    // wholly beyond source_rows stay unfilled and need only blanks later.
    FillRows(w, 0, w.source_rows);
    w.row_source = nullptr;
    w.source_rows = 0;
  }
}

// The root record never gets WIN_OPEN and handle 0 is refused, so callers cannot select, scroll or
// close it. The pointer leads into WinTable; after a close the same slot may serve another window.
WinRecord* OpenWindow(int win) {
  if (win < 1 || win > WIN_LAST_HANDLE) return nullptr;
  WinRecord& w = WinTable[win];
  return (w.flags & WIN_OPEN) != 0 ? &w : nullptr;
}

void PrepareRootWindow() {
  WinRecord& root = WinTable[0];
  // Releases the buffer of an earlier call, so that setting up the screen again does not leak it.
  FreeRecord(root);
  root.top = 0;
  root.left = 0;
  root.bottom = kScreenRows - 1;
  root.right = kScreenCols - 1;
  root.fill = ' ';
  root.attr_border = KitTextAttr;
  root.attr_blank = KitBlankAttr;
  root.attr_text = KitTextAttr;
  root.attr_edited = KitEditedAttr;
  root.attr_rest = KitRestAttr;
  root.attr_title = KitTextAttr;
  root.virt_rows = kScreenRows;
  root.virt_cols = kScreenCols;
  root.right_margin = kScreenCols - 1;
  root.contents = new Cell[kScreenCells];
  FillContents(root);
}

namespace {

void ResetWindows() {
  for (WinRecord& w : WinTable) FreeRecord(w);
  WinCurrent = 0;
  WinDefaultFlags = kDefaultFlags;
  open_count = 0;
  shown_count = 0;
  std::fill(std::begin(z_order), std::end(z_order), int16_t{0});
}

// Each file of the kit joins the program's state with its own reset.
const pc::ProgramStateReset joined{"winkit", ResetWindows};

}  // namespace

void ParkCursor() { BiosSetCursor(kParkRow, kParkCol); }

void PlaceCursor() {
  const WinRecord* w = OpenWindow(WinCurrent);
  if (w == nullptr) {
    // With windows open but none current, the global cursor position has no owner, so the cursor
    // is parked instead.
    if (open_count == 0) {
      BiosSetCursor(cursor_row, cursor_col);
    } else {
      ParkCursor();
    }
    return;
  }
  if ((w->flags & WIN_SHOWN) == 0 || (w->flags & WIN_CURSOR) == 0) {
    ParkCursor();
    return;
  }
  const int b = BorderWidth(*w);
  // Contents position to screen position: top 5 with a border, cursor row 12 and first shown row
  // 10 give screen row 5 + 1 + 12 - 10 = 8.
  const int row = w->top + b + w->cursor_row - w->view_row;
  const int col = w->left + b + w->cursor_col - w->view_col;
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) {
    ParkCursor();
  } else {
    BiosSetCursor(row, col);
  }
}

void WrapCursor(const WinRecord& w, int& row, int& col) {
  const int cols = std::max(1, static_cast<int>(w.virt_cols));
  const int rows = std::max(1, static_cast<int>(w.virt_rows));
  if (col >= cols) {
    // In 80 columns, column 165 becomes column 5 two rows further down.
    row += col / cols;
    col %= cols;
  } else if (col < 0) {
    // Rounds up to whole rows: in 80 columns, column -1 goes back one row to column 79, and column
    // -80 goes back one row to column 0.
    const int back = (-col + cols - 1) / cols;
    row -= back;
    col += back * cols;
  }
  // Runs after the column step, which may itself have pushed the row over an edge. Rows do not
  // wrap by remainder: any overshoot lands on the first row, any negative row on the last.
  if (row >= rows) {
    row = 0;
  } else if (row < 0) {
    row = rows - 1;
  }
}

bool FollowCursor(WinRecord& w) {
  const int inner_cols = InnerCols(w);
  const int inner_rows = InnerRows(w);
  // Wider windows move sideways in jumps, so that typing along a row does not redraw the window
  // for each character. With 20 inner columns, 80 contents columns and the view at 0, a cursor at
  // column 20 moves the view to 8.
  const int step = inner_cols > 6 ? 8 : 1;
  const int old_row = w.view_row;
  const int old_col = w.view_col;
  if (w.cursor_col >= w.view_col + inner_cols) {
    w.view_col = I16(std::min(w.cursor_col + step - inner_cols, w.virt_cols - inner_cols));
  } else if (w.cursor_col < w.view_col) {
    w.view_col = I16(std::max(w.cursor_col - step, 0));
  }
  // Rows move only as far as needed, which puts the cursor on the first or last visible row.
  if (w.cursor_row < w.view_row) {
    w.view_row = w.cursor_row;
  } else if (w.cursor_row >= w.view_row + inner_rows) {
    w.view_row = static_cast<int32_t>(w.cursor_row - inner_rows + 1);
  }
  return w.view_row != old_row || w.view_col != old_col;
}

}  // namespace winkit

using namespace winkit;

int16_t WinOpen(int top, int left, int bottom, int right, const char* title, unsigned flags,
                int virtRows, int virtCols, int scheme, int fillChar) {
  // Has to happen before the first window is drawn, while the screen still shows only what lies
  // under all windows.
  if (open_count == 0) TakeScreenAsBackground();

  // A caller's WIN_OPEN is dropped; the kit sets the flag only once every allocation has
  // succeeded, so a failed open leaves the slot free.
  flags &= ~static_cast<unsigned>(WIN_OPEN);
  // Two rows and columns go to the frame, so the checks below leave a bordered window at least one
  // inner cell.
  const int b = (flags & WIN_BORDER) != 0 ? 2 : 0;
  if (top < 0 || left < 0 || bottom > kScreenRows - 1 || right > kScreenCols - 1 ||
      bottom < top + b || right < left + b) {
    return -1;
  }

  int handle = 1;
  while (handle <= WIN_LAST_HANDLE && (WinTable[handle].flags & WIN_OPEN) != 0) ++handle;
  if (handle > WIN_LAST_HANDLE) {
    KitErrno = KIT_SLOT_IN_USE;
    return -1;
  }
  if (scheme < 0 || scheme >= SCHEME_COUNT) scheme = handle % SCHEME_COUNT;

  WinRecord& w = WinTable[handle];
  // Plain overwriting is enough here: a closed slot owns no memory.
  w = WinRecord{};
  w.flags = static_cast<uint16_t>(flags);
  w.top = I16(top);
  w.left = I16(left);
  w.bottom = I16(bottom);
  w.right = I16(right);
  w.fill = static_cast<uint8_t>(fillChar);
  const SchemeRow& attrs = SchemeTable[static_cast<size_t>(scheme)];
  w.attr_border = attrs[SLOT_BORDER];
  w.attr_blank = attrs[SLOT_BLANK];
  w.attr_text = attrs[SLOT_TEXT];
  w.attr_edited = attrs[SLOT_EDITED];
  w.attr_rest = attrs[SLOT_REST];
  w.attr_title = attrs[SLOT_TITLE];
  // Contents are never smaller than the inside of the window. A bordered window on rows 3 to 7 has
  // 3 inner rows, so virtRows 0 becomes 3. The flags must be set by now, as InnerRows looks at the
  // border flag.
  w.virt_rows = static_cast<int32_t>(std::max(virtRows, InnerRows(w)));
  w.virt_cols = I16(std::max(virtCols, InnerCols(w)));
  w.left_margin = 0;
  w.right_margin = I16(w.virt_cols - 1);

  const size_t cells = static_cast<size_t>(w.virt_rows) * static_cast<size_t>(w.virt_cols);
  w.contents = AllocateContents(cells);
  bool stored = w.contents != nullptr;
  if (stored && cells > kLazyCells) {
    // Rounds up, so that a partial last block has a flag too: 100 rows need 4.
    const auto blocks = static_cast<size_t>((w.virt_rows + kReadyBlock - 1) / kReadyBlock);
    w.ready_blocks = new (std::nothrow) uint8_t[blocks]();
    stored = w.ready_blocks != nullptr;
  }
  if (stored && title != nullptr && title[0] != '\0') {
    const size_t length = std::strlen(title);
    w.title = new (std::nothrow) char[length + 1];
    stored = w.title != nullptr;
    if (stored) std::memcpy(w.title, title, length + 1);
  }
  if (!stored) {
    FreeContents(w);
    w = WinRecord{};
    KitErrno = KIT_OUT_OF_MEMORY;
    return -1;
  }

  w.flags |= WIN_OPEN;
  if (w.ready_blocks == nullptr) FillContents(w);
  WinCurrent = I16(handle);
  cursor_row = 0;
  cursor_col = 0;
  ++open_count;

  if ((w.flags & WIN_SHOWN) != 0) {
    // A new window goes on top of all others, so drawing it alone is enough and the rest need not
    // be composed again.
    DrawWindow(w);
    ZAppend(handle);
    OpenEffect(w);
    PlaceCursor();
  }
  return I16(handle);
}

int16_t WinOpenAuto(int top, int left, int bottom, int right, const char* title, unsigned flags,
                    int virtRows, int virtCols) {
  return WinOpen(top, left, bottom, right, title, flags, virtRows, virtCols, -1, ' ');
}

int16_t WinOpenDefault(int top, int left, int bottom, int right, const char* title) {
  return WinOpenAuto(top, left, bottom, right, title, static_cast<uint16_t>(WinDefaultFlags), 0, 0);
}

int16_t WinShow(int win) {
  WinRecord* w = OpenWindow(win);
  if (w == nullptr) return -1;
  if ((w->flags & WIN_SHOWN) != 0) return 0;
  w->flags |= WIN_SHOWN;
  // A window hidden earlier still has its z-order entry and returns at its old depth, so the whole
  // stack is composed again. One never shown before goes on top.
  if (ZIndex(win) >= 0) {
    Recompose();
  } else {
    DrawWindow(*w);
    ZAppend(win);
  }
  OpenEffect(*w);
  PlaceCursor();
  return 0;
}

int16_t WinHide(int win) {
  WinRecord* w = OpenWindow(win);
  if (w == nullptr) return -1;
  if ((w->flags & WIN_SHOWN) == 0) return 0;
  // Cleared before Recompose, which draws only shown windows. The z-order entry stays, and a
  // current window stays current with its cursor parked.
  w->flags &= static_cast<uint16_t>(~WIN_SHOWN);
  RestoreRect(w->top, w->left, w->bottom, w->right);
  Recompose();
  if (win == WinCurrent) ParkCursor();
  CloseEffect(*w);
  return 0;
}

int16_t WinSelect(int win) {
  WinRecord* w = OpenWindow(win);
  if (w == nullptr) return -1;
  const int16_t previous = WinCurrent;
  if ((w->flags & WIN_SHOWN) != 0 && win != WinCurrent) {
    // Takes the window out of the image, redraws the others without it and then draws it last, so
    // that the image matches its new place at the top.
    RestoreRect(w->top, w->left, w->bottom, w->right);
    ZRemove(win);
    Recompose();
    DrawWindow(*w);
    ZAppend(win);
    BlitWindow(*w);
  }
  WinCurrent = I16(win);
  cursor_row = w->cursor_row;
  cursor_col = w->cursor_col;
  PlaceCursor();
  return previous;
}

int16_t WinClose(int win) {
  WinRecord* w = OpenWindow(win);
  if (w == nullptr) return -1;
  const bool was_current = win == WinCurrent;
  // The slot stops counting as open at once, but the record keeps its rectangle until FreeRecord
  // because restoring and the closing effect still need it.
  w->flags &= static_cast<uint16_t>(~WIN_OPEN);
  if ((w->flags & WIN_SHOWN) != 0) {
    RestoreRect(w->top, w->left, w->bottom, w->right);
    ZRemove(win);
    Recompose();
    CloseEffect(*w);
  } else {
    ZRemove(win);
  }
  --open_count;
  FreeRecord(*w);

  if (!was_current) {
    PlaceCursor();
  } else if (shown_count > 0) {
    WinCurrent = 0;
    // The top entry may be a hidden window; it then becomes current with the cursor parked.
    WinSelect(z_order[shown_count - 1]);
  } else {
    WinCurrent = 0;
    PlaceCursor();
  }
  return 0;
}

void WinCloseAll(int closeAll) {
  if (closeAll == 0) return;
  while (shown_count > 0) WinClose(z_order[shown_count - 1]);
  // Windows opened hidden and never shown are not in the z-order list.
  for (int win = WIN_LAST_HANDLE; win >= 1; --win) {
    // Going by handle also finds windows without a z-order entry, which the loop above cannot see.
    if (OpenWindow(win) != nullptr) WinClose(win);
  }
  BiosSetCursor(cursor_row, cursor_col);
  BiosSetCursor(23, 0);
}

int16_t WinScroll(int win, int direction, int count) {
  WinRecord* w = OpenWindow(win);
  if (w == nullptr) return -1;
  const int rows = InnerRows(*w);
  const int cols = InnerCols(*w);
  const int old_row = w->view_row;
  const int old_col = w->view_col;
  switch (direction) {
    case WIN_SCROLL_UP:
      // The view stops at row 0 and the cursor is pulled along to stay inside it: with 10 inner
      // rows, view row 5 and cursor row 14, scrolling up 3 gives view row 2 and cursor row 11.
      w->view_row = static_cast<int32_t>(std::max(0, w->view_row - count));
      w->cursor_row =
          static_cast<int32_t>(std::min(static_cast<int>(w->cursor_row), w->view_row + rows - 1));
      break;
    case WIN_SCROLL_DOWN:
      // The last view still fills the window: 100 contents rows in 10 inner rows stop at view row
      // 90.
      w->view_row =
          static_cast<int32_t>(std::min(w->view_row + count, std::max(0, w->virt_rows - rows)));
      w->cursor_row = std::max(w->cursor_row, w->view_row);
      break;
    case WIN_SCROLL_LEFT:
      w->view_col = I16(std::max(0, w->view_col - count));
      w->cursor_col = I16(std::min(static_cast<int>(w->cursor_col), w->view_col + cols - 1));
      break;
    case WIN_SCROLL_RIGHT:
      w->view_col = I16(std::min(w->view_col + count, std::max(0, w->virt_cols - cols)));
      w->cursor_col = std::max(w->cursor_col, w->view_col);
      break;
    default:
      return -1;
  }
  // A hidden window only has its record changed, and a view already at its limit costs no redraw.
  if ((w->flags & WIN_SHOWN) != 0 && (w->view_row != old_row || w->view_col != old_col)) {
    RecomposeAndBlit(*w);
  }
  if (win == WinCurrent) {
    cursor_row = w->cursor_row;
    cursor_col = w->cursor_col;
    PlaceCursor();
  }
  return 0;
}

int16_t WinGetCursor(int win, int16_t* row, int16_t* col) {
  const WinRecord* w = OpenWindow(win);
  if (w == nullptr) return -1;
  if (row != nullptr) *row = static_cast<int16_t>(w->cursor_row);
  if (col != nullptr) *col = w->cursor_col;
  return 0;
}

int16_t WinSetCursor(int win, int row, int col) {
  WinRecord* w = OpenWindow(win);
  if (w == nullptr) return -1;
  // Positions outside the contents are wrapped, not refused. The view is not moved here; that is
  // left to FollowCursor.
  WrapCursor(*w, row, col);
  w->cursor_row = static_cast<int32_t>(row);
  w->cursor_col = I16(col);
  if (win == WinCurrent) {
    cursor_row = w->cursor_row;
    cursor_col = w->cursor_col;
    PlaceCursor();
  }
  return 0;
}
