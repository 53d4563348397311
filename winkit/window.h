// Windows of the text window kit: overlapping, framed, titled rectangles on
// the 80 x 25 screen, each with its own scrollable contents buffer.
//
// Handles are 1-51; handle 0 is the kit's own full-screen root record. The
// current window (WinCurrent) receives output and the cursor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winkit/screen.h"

// Window flags.
inline constexpr uint16_t WIN_OPEN = 0x0001;        // set by the kit
inline constexpr uint16_t WIN_BORDER = 0x0002;      // framed
inline constexpr uint16_t WIN_SHOWN = 0x0004;       // on the screen
inline constexpr uint16_t WIN_CURSOR = 0x0008;      // hardware cursor shown while current
inline constexpr uint16_t WIN_SCROLL = 0x0010;      // output past the last row scrolls
inline constexpr uint16_t WIN_STYLE_MASK = 0x0060;  // border style, bits 5-6
inline constexpr int WIN_STYLE_SHIFT = 5;
inline constexpr uint16_t WIN_STYLE_DOUBLE = 0x0000;
inline constexpr uint16_t WIN_STYLE_SINGLE = 0x0020;
inline constexpr uint16_t WIN_STYLE_MIXED = 0x0040;  // single vertical, double horizontal
inline constexpr uint16_t WIN_CONTROL = 0x0080;      // control characters are commands
inline constexpr uint16_t WIN_INSERT = 0x0100;       // insert mode
inline constexpr uint16_t WIN_WRAP = 0x0200;         // word wrap
inline constexpr uint16_t WIN_MARKERS = 0x0400;      // scroll position markers
inline constexpr uint16_t WIN_MARGINS = 0x0800;      // left and right margins
inline constexpr uint16_t WIN_FIXED = 0x1000;        // not moved or sized interactively
inline constexpr uint16_t WIN_EFFECT_MASK = 0x6000;
inline constexpr uint16_t WIN_EXPLODE = 0x2000;
inline constexpr uint16_t WIN_GROW = 0x4000;
inline constexpr uint16_t WIN_ROLL = 0x6000;

// One window. Note that the field-edited attribute comes before the
// field-at-rest attribute here, the reverse of the scheme slots.
struct WinRecord {
  uint16_t flags;
  int16_t top, left, bottom, right;  // outer rectangle, border included
  uint8_t fill;                      // character of empty cells
  int16_t attr_border;
  int16_t attr_blank;
  int16_t attr_text;
  int16_t attr_edited;
  int16_t attr_rest;
  int16_t attr_title;
  char* title;  // the window's own copy, or null
  int16_t virt_cols;
  // Rows are counted in 32 bits: a pick list of the longest application
  // list has more rows than a 16-bit count holds.
  int32_t virt_rows;
  int16_t cursor_col;
  int32_t cursor_row;      // write position in the contents
  int32_t view_row;        // first contents row shown
  int16_t view_col;        // first contents column shown
  winkit::Cell* contents;  // virt_rows x virt_cols cells
  int16_t left_margin, right_margin;
  // A long contents buffer holds no cells until something first reaches
  // its rows (ReadyRows), so that it costs nothing until it is used: until
  // then they are blank, or what the row source writes there. One flag per
  // block of kReadyBlock rows; null when every row holds its cells (every
  // short buffer, from the start).
  uint8_t* ready_blocks;
  // The row source: writes rows [first, last) of w, blank already and all
  // below source_rows, as the writer that set it would have written them
  // when it set it. Rows from source_rows on are only blank.
  void (*row_source)(WinRecord& w, int32_t first, int32_t last);
  int32_t source_rows;
};

inline constexpr int WIN_TABLE_SIZE = 52;
inline constexpr int WIN_LAST_HANDLE = WIN_TABLE_SIZE - 1;
extern WinRecord WinTable[WIN_TABLE_SIZE];

extern int16_t WinCurrent;
// Flags used by WinOpenDefault (and the editor).
extern int16_t WinDefaultFlags;

// Opens a window; scheme 0-9, or -1 for handle mod 10. Returns the handle,
// or -1: bad rectangle, no memory (KitErrno 1), every handle in use
// (KitErrno 15).
int16_t WinOpen(int top, int left, int bottom, int right, const char* title, unsigned flags,
                int virtRows, int virtCols, int scheme, int fillChar);
// WinOpen with the handle's scheme and a blank fill.
int16_t WinOpenAuto(int top, int left, int bottom, int right, const char* title, unsigned flags,
                    int virtRows, int virtCols);
// WinOpenAuto with WinDefaultFlags and no virtual size.
int16_t WinOpenDefault(int top, int left, int bottom, int right, const char* title);

int16_t WinShow(int win);
int16_t WinHide(int win);
// Makes win current (and brings it to the top when shown); returns the
// previous current window, or -1 when win is not open.
int16_t WinSelect(int win);
int16_t WinClose(int win);
// With closeAll non-zero closes every window, top first, and leaves the
// hardware cursor at row 23, column 0.
void WinCloseAll(int closeAll);

enum WinScrollDirection : int {
  WIN_SCROLL_UP = 1,
  WIN_SCROLL_DOWN,
  WIN_SCROLL_LEFT,
  WIN_SCROLL_RIGHT
};
int16_t WinScroll(int win, int direction, int count);

int16_t WinGetCursor(int win, int16_t* row, int16_t* col);
int16_t WinSetCursor(int win, int row, int col);

// Text output. All positions are inside the window's contents.
void WinPutsAt(int win, int row, int col, const char* text);
void WinPutsAtAttr(int win, int row, int col, const char* text, int attr);
void PutsAt(int row, int col, const char* text, int attr);
void PutsAtNormal(int row, int col, const char* text);
void PutsHere(const char* text);

namespace winkit {

// Number of open windows, and the z-order list (bottom first) with its
// length. A hidden window keeps its entry until shown again or closed.
extern int16_t open_count;
extern int16_t shown_count;
extern int16_t z_order[WIN_TABLE_SIZE];

// The record of an open window (handle 1-51), or null.
WinRecord* OpenWindow(int win);
// Handle 0's record, full screen, made by ScreenInit.
void PrepareRootWindow();

// Rows of a long contents buffer become ready this many at a time.
inline constexpr int32_t kReadyBlock = 32;

// Makes rows [first, last) of w's contents hold their cells (rows outside
// the contents are ignored).
void FillRows(WinRecord& w, int32_t first, int32_t last);
inline void ReadyRows(WinRecord& w, int32_t first, int32_t last) {
  if (w.ready_blocks != nullptr) FillRows(w, first, last);
}
// True when no row of [first, last) holds its cells yet: all of them are
// blank, and a row source may take them.
bool RowsUntouched(const WinRecord& w, int32_t first, int32_t last);
// Rows [0, rows) of w, all untouched, are to be written by source when
// something first reaches them.
void SetRowSource(WinRecord& w, void (*source)(WinRecord&, int32_t, int32_t), int32_t rows);
// Every open window's row source writes all its rows now and is dropped:
// for a writer whose data is about to change.
void SettleRowSources();

// The contents cell at row, col (row may be virt_rows: the end).
inline winkit::Cell* CellAt(const WinRecord& w, int32_t row, int col = 0) {
  return w.contents + static_cast<ptrdiff_t>(row) * w.virt_cols + col;
}

inline bool Bordered(const WinRecord& w) { return (w.flags & WIN_BORDER) != 0; }
inline int BorderWidth(const WinRecord& w) { return Bordered(w) ? 1 : 0; }
inline int InnerRows(const WinRecord& w) { return w.bottom - w.top + 1 - 2 * BorderWidth(w); }
inline int InnerCols(const WinRecord& w) { return w.right - w.left + 1 - 2 * BorderWidth(w); }
inline int BoxStyleOf(const WinRecord& w) {
  return ((w.flags & WIN_STYLE_MASK) >> WIN_STYLE_SHIFT) % 3;
}

// Composition (windows.cpp, compose.cpp).
void DrawWindow(WinRecord& w);  // border, title, markers and visible contents
void Recompose();               // every shown window, bottom first
void BlitRect(int top, int left, int bottom, int right);  // composite to video
void BlitWindow(const WinRecord& w);
// After w's view moved, while the composite image shows what video memory
// holds: the cells of w's outer rectangle that change copied to video
// memory. A window on top without scroll markers has only its inner
// rectangle read again from its contents; otherwise the screen is composed
// again first.
void RecomposeAndBlit(WinRecord& w);
void RestoreRect(int top, int left, int bottom, int right);  // background to composite
void ClampView(WinRecord& w);
// True when a shown window above `win` in the z-order covers screen cell
// (row, col).
bool CellCovered(int win, int row, int col);
// Writes contents cell (row, col) of the window to the composite image and
// video memory when it is in the view and (with the overlap check) not
// covered.
void ShowCell(int win, int row, int col);

// Effects (effects.cpp). Opening runs after the window was drawn into the
// composite image; closing after its rectangle was restored there.
void OpenEffect(const WinRecord& w);
void CloseEffect(const WinRecord& w);

// The hardware cursor: at the current window's cursor when it is shown and
// has WIN_CURSOR, parked at row 25, column 81 otherwise; at the global
// cursor when no window is open.
void PlaceCursor();
void ParkCursor();
inline constexpr int kParkRow = 25;
inline constexpr int kParkCol = 81;

// Wraps a cursor position into the window's contents: columns at or beyond
// the width go on in the next row, rows at or beyond the height become 0,
// negative values wrap backwards.
void WrapCursor(const WinRecord& w, int& row, int& col);

// Writes one character or control code (window output rules) into window
// win in attribute attr (AttrDefault: the window's text attribute), without
// placing the hardware cursor. Codes above 255 are the cursor keys.
void WinWriteCode(int win, int code, int attr);
// Writes text and then places the current window's cursor once.
void WinWriteText(int win, const char* text, int attr);
// WinWriteText with windows open, without placing the cursor.
void WinStoreText(int win, const char* text, int attr);
// PutsAt without placing the hardware cursor, for writing many texts in a
// row: the caller places it once when done (PlaceCursor). True when the
// text was written and the cursor is left to the caller; false when there
// was no text or window to write to, or, with no window open, when the text
// went to the screen as PutsAt sends it (cursor included).
bool PutsAtUnplaced(int row, int col, const char* text, int attr);

// Makes the view follow the cursor without redrawing; true when it moved.
bool FollowCursor(WinRecord& w);

}  // namespace winkit
