// Writing text into windows: control characters, carriage-return and
// insert modes, word wrap, margins and the view that follows the cursor.
#include <algorithm>
#include <cstring>
#include <vector>

#include "winkit/keys.h"
#include "winkit/window.h"

namespace winkit {

namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

// Window records that take output: an open window, or the root record
// (current while windows are open but none is on top).
WinRecord* OutputTarget(int win) {
  if (win == 0) return WinTable[0].contents != nullptr ? &WinTable[0] : nullptr;
  return OpenWindow(win);
}

Cell BlankCell(const WinRecord& w) { return MakeCell(w.fill, w.attr_blank); }

Cell& ContentAt(WinRecord& w, int row, int col) {
  ReadyRows(w, row, row + 1);
  return w.contents[row * w.virt_cols + col];
}

// Shows every cell of the view at or after contents position (row, col).
void RefreshFrom(int win, int row, int col) {
  WinRecord& w = WinTable[win];
  if ((w.flags & WIN_SHOWN) == 0) return;
  const int last_row = std::min(w.view_row + InnerRows(w), static_cast<int>(w.virt_rows));
  const int last_col = std::min(w.view_col + InnerCols(w), static_cast<int>(w.virt_cols));
  for (int r = std::max(row, static_cast<int>(w.view_row)); r < last_row; ++r) {
    const int first = r == row ? std::max(col, static_cast<int>(w.view_col)) : w.view_col;
    for (int c = first; c < last_col; ++c) ShowCell(win, r, c);
  }
}

// Moves the cursor to the next row; at the last row the contents scroll up
// (WIN_SCROLL) or the cursor goes back to row 0.
void NextRow(int win, WinRecord& w) {
  if (w.cursor_row + 1 < w.virt_rows) {
    ++w.cursor_row;
    return;
  }
  if ((w.flags & WIN_SCROLL) == 0) {
    w.cursor_row = 0;
    return;
  }
  ReadyRows(w, 0, w.virt_rows);
  std::copy(CellAt(w, 1), CellAt(w, w.virt_rows), w.contents);
  std::fill(CellAt(w, w.virt_rows - 1), CellAt(w, w.virt_rows), BlankCell(w));
  RefreshFrom(win, 0, 0);
}

int LeftEdge(const WinRecord& w) {
  return (w.flags & WIN_MARGINS) != 0 ? static_cast<int>(w.left_margin) : 0;
}
int RightEdge(const WinRecord& w) {
  return (w.flags & WIN_MARGINS) != 0 ? static_cast<int>(w.right_margin) : w.virt_cols - 1;
}

void CarriageReturn(int win, WinRecord& w) {
  const int row = w.cursor_row;
  const int col = w.cursor_col;
  w.cursor_col = I16(LeftEdge(w));
  if (cr_mode != 1) return;
  if ((w.flags & WIN_INSERT) != 0 && row + 1 < w.virt_rows) {
    // The rows below move down one; the rest of the cursor's line goes to the
    // new row below (same columns) and is erased from the cursor's line.
    const int cols = w.virt_cols;
    ReadyRows(w, 0, w.virt_rows);
    Cell* line = CellAt(w, row);
    Cell* next = line + cols;
    std::copy_backward(next, CellAt(w, w.virt_rows - 1), CellAt(w, w.virt_rows));
    std::fill(next, next + col, BlankCell(w));
    std::copy(line + col, line + cols, next + col);
    std::fill(line + col, line + cols, BlankCell(w));
    RefreshFrom(win, row, col);
  }
  NextRow(win, w);
}

// The codes that a window with WIN_CONTROL takes as commands.
bool IsControlCode(int code) {
  return code == '\r' || code == '\n' || code == '\t' || code == KeyRubOut ||
         code == KeyCursorLeft || code == KeyCursorRight || code == KeyCursorUp ||
         code == KeyCursorDown;
}

// Returns true when code was a control command (and carried out).
bool ControlCode(int win, WinRecord& w, int code) {
  int row = w.cursor_row;
  int col = w.cursor_col;
  if (code == '\r') {
    CarriageReturn(win, w);
    return true;
  }
  if (code == '\n') {
    NextRow(win, w);
    return true;
  }
  if (code == '\t') {
    const int last_stop = tab_stops[kTabStops - 1];
    if (col >= last_stop) {
      col = 8;
    } else {
      int i = 0;
      while (i < kTabStops && tab_stops[i] <= col) ++i;
      col = tab_stops[i];
    }
  } else if (code == KeyRubOut || code == KeyCursorLeft) {
    --col;
  } else if (code == KeyCursorRight) {
    ++col;
  } else if (code == KeyCursorUp) {
    --row;
  } else if (code == KeyCursorDown) {
    ++row;
  } else {
    return false;
  }
  WrapCursor(w, row, col);
  w.cursor_row = static_cast<int32_t>(row);
  w.cursor_col = I16(col);
  return true;
}

// Word wrap after a non-blank character in the last column: the word it
// ends goes to the start of the next row, unless it starts at the left edge.
void WrapWord(int win, WinRecord& w) {
  const int left = LeftEdge(w);
  const int end = w.cursor_col;
  int start = end;
  while (start > left && CellChar(ContentAt(w, w.cursor_row, start - 1)) != ' ') --start;
  if (start <= left) return;

  const int kept = end - start + 1;
  std::vector<Cell> word(static_cast<size_t>(kept));
  for (int i = 0; i < kept; ++i) {
    word[static_cast<size_t>(i)] = ContentAt(w, w.cursor_row, start + i);
    ContentAt(w, w.cursor_row, start + i) = BlankCell(w);
    ShowCell(win, w.cursor_row, start + i);
  }
  NextRow(win, w);
  for (int i = 0; i < kept; ++i) {
    ContentAt(w, w.cursor_row, left + i) = word[static_cast<size_t>(i)];
    ShowCell(win, w.cursor_row, left + i);
  }
  w.cursor_col = I16(left + kept - 1);
}

void StoreCharacter(int win, WinRecord& w, int code, int attr) {
  const int row = w.cursor_row;
  const int col = w.cursor_col;
  const Cell cell = MakeCell(code, attr);
  if ((w.flags & WIN_INSERT) != 0) {
    const int total = w.virt_rows * w.virt_cols;
    const int at = row * w.virt_cols + col;
    ReadyRows(w, 0, w.virt_rows);
    std::copy_backward(w.contents + at, w.contents + total - 1, w.contents + total);
    ContentAt(w, row, col) = cell;
    RefreshFrom(win, row, col);
  } else {
    ContentAt(w, row, col) = cell;
    ShowCell(win, row, col);
  }
  if ((w.flags & WIN_WRAP) != 0 && (code & 0xFF) != ' ' && col == RightEdge(w)) {
    WrapWord(win, w);
  }
  ++w.cursor_col;
  if (w.cursor_col > RightEdge(w)) {
    NextRow(win, w);
    w.cursor_col = I16(LeftEdge(w));
  }
}

// Text with no window open goes straight to the screen at the global
// cursor, which wraps at the screen's edges.
void WriteToScreen(const char* text, int attr) {
  if (attr == AttrDefault) attr = KitTextAttr;
  for (const char* p = text; *p != '\0'; ++p) {
    const Cell cell = MakeCell(static_cast<uint8_t>(*p), attr);
    composite[cursor_row * kScreenCols + cursor_col] = cell;
    VideoWrite(cursor_row, cursor_col, &cell, 1);
    if (++cursor_col >= kScreenCols) {
      cursor_col = 0;
      if (++cursor_row >= kScreenRows) cursor_row = 0;
    }
  }
  BiosSetCursor(cursor_row, cursor_col);
}

// How many characters from text on can be written as plain characters in
// one go: stored one after another on the cursor's row, none of them a
// command, the last one before the right edge (where word wrap and the
// move to the next row happen), and, in a shown window, all of them inside the view so
// that the view never has to follow the cursor. Each of them does exactly
// what WinWriteCode does with it.
size_t PlainRun(const WinRecord& w, const char* text) {
  if ((w.flags & WIN_INSERT) != 0) return 0;
  int limit = RightEdge(w) - w.cursor_col;
  if ((w.flags & WIN_SHOWN) != 0) {
    if (w.cursor_row < w.view_row || w.cursor_row >= w.view_row + InnerRows(w) ||
        w.cursor_col < w.view_col) {
      return 0;
    }
    limit = std::min(limit, w.view_col + InnerCols(w) - 1 - w.cursor_col);
  }
  const bool control = (w.flags & WIN_CONTROL) != 0;
  size_t n = 0;
  while (static_cast<int>(n) < limit && text[n] != '\0' &&
         !(control && IsControlCode(static_cast<uint8_t>(text[n])))) {
    ++n;
  }
  return n;
}

// Stores a plain run (PlainRun) at the cursor and moves the cursor past it.
void StoreRun(int win, WinRecord& w, const char* text, size_t n, int attr) {
  const int row = w.cursor_row;
  const int col = w.cursor_col;
  ReadyRows(w, row, row + 1);
  Cell* cells = CellAt(w, row, col);
  for (size_t i = 0; i < n; ++i) cells[i] = MakeCell(static_cast<uint8_t>(text[i]), attr);
  if ((w.flags & WIN_SHOWN) != 0) {
    for (size_t i = 0; i < n; ++i) ShowCell(win, row, col + static_cast<int>(i));
  }
  w.cursor_col = I16(col + static_cast<int>(n));
  if (win == WinCurrent) {
    cursor_row = w.cursor_row;
    cursor_col = w.cursor_col;
  }
}

void SetScreenCursor(int row, int col) {
  cursor_row = static_cast<int32_t>(((row % kScreenRows) + kScreenRows) % kScreenRows);
  cursor_col = I16(((col % kScreenCols) + kScreenCols) % kScreenCols);
}

}  // namespace

void WinWriteCode(int win, int code, int attr) {
  WinRecord* target = OutputTarget(win);
  if (target == nullptr) return;
  WinRecord& w = *target;
  if (attr == AttrDefault) attr = w.attr_text;
  if ((w.flags & WIN_MARGINS) != 0 && w.cursor_col < w.left_margin) w.cursor_col = w.left_margin;

  if ((w.flags & WIN_CONTROL) == 0 || !ControlCode(win, w, code)) {
    StoreCharacter(win, w, code, attr);
  }
  if ((w.flags & WIN_SHOWN) != 0 && FollowCursor(w)) RecomposeAndBlit(w);
  if (win == WinCurrent) {
    cursor_row = w.cursor_row;
    cursor_col = w.cursor_col;
  }
}

void WinStoreText(int win, const char* text, int attr) {
  WinRecord* target = OutputTarget(win);
  if (target == nullptr) return;
  WinRecord& w = *target;
  const int run_attr = attr == AttrDefault ? w.attr_text : attr;
  const char* p = text;
  while (*p != '\0') {
    if ((w.flags & WIN_MARGINS) != 0 && w.cursor_col < w.left_margin) {
      w.cursor_col = w.left_margin;
    }
    const size_t run = PlainRun(w, p);
    if (run > 0) {
      StoreRun(win, w, p, run, run_attr);
      p += run;
    } else {
      WinWriteCode(win, static_cast<uint8_t>(*p), attr);
      ++p;
    }
  }
}

void WinWriteText(int win, const char* text, int attr) {
  if (text == nullptr) return;
  if (open_count == 0) {
    WriteToScreen(text, attr);
    return;
  }
  if (OutputTarget(win) == nullptr) return;
  WinStoreText(win, text, attr);
  PlaceCursor();
}

bool PutsAtUnplaced(int row, int col, const char* text, int attr) {
  if (open_count == 0) {
    PutsAt(row, col, text, attr);
    return false;
  }
  WinRecord* w = WinCurrent == 0 ? &WinTable[0] : OpenWindow(WinCurrent);
  if (w == nullptr || w->contents == nullptr) return false;
  WrapCursor(*w, row, col);
  w->cursor_row = static_cast<int32_t>(row);
  w->cursor_col = static_cast<int16_t>(col);
  cursor_row = w->cursor_row;
  cursor_col = w->cursor_col;
  if (text == nullptr) return false;
  WinStoreText(WinCurrent, text, attr);
  return true;
}

}  // namespace winkit

using namespace winkit;

void WinPutsAtAttr(int win, int row, int col, const char* text, int attr) {
  WinRecord* w = OpenWindow(win);
  if (w == nullptr) return;
  WrapCursor(*w, row, col);
  w->cursor_row = static_cast<int32_t>(row);
  w->cursor_col = static_cast<int16_t>(col);
  if (win == WinCurrent) {
    cursor_row = w->cursor_row;
    cursor_col = w->cursor_col;
  }
  WinWriteText(win, text, attr);
}

void WinPutsAt(int win, int row, int col, const char* text) {
  WinPutsAtAttr(win, row, col, text, AttrDefault);
}

void PutsAt(int row, int col, const char* text, int attr) {
  if (open_count == 0) {
    SetScreenCursor(row, col);
    WinWriteText(0, text, attr);
    return;
  }
  if (PutsAtUnplaced(row, col, text, attr)) PlaceCursor();
}

void PutsAtNormal(int row, int col, const char* text) { PutsAt(row, col, text, AttrDefault); }

void PutsHere(const char* text) { WinWriteText(WinCurrent, text, AttrDefault); }
