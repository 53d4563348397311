// The editor's display: one text line per window row from the top line,
// characters masked by the display mask, line ends as blanks (or as 14h
// and 1Dh while line ends are shown), a marked block in the window's
// field-edited attribute. Only cells that changed are written.
#include <algorithm>

#include "winkit/editor_ops.h"

namespace winkit::edit {

namespace {

constexpr int kHardEndGlyph = 0x14;
constexpr int kSoftEndGlyph = 0x1D;

// Renders the line starting at start into the line buffer; returns the
// start of the next line, or -1 after the last one.
int RenderLine(const EditRecord& ed, int start, int block_from, int block_to) {
  const WinRecord& w = *ed.window;
  const Cell blank = MakeCell(' ', w.attr_blank);
  std::fill(ed.line_buffer, ed.line_buffer + ed.width, blank);
  if (start < 0) return -1;
  int pos = start;
  for (int col = 0; col < ed.width && pos <= ed.length; ++col, ++pos) {
    if (pos == ed.length) return -1;
    const uint8_t b = ed.text[pos];
    const int attr = pos >= block_from && pos <= block_to ? w.attr_edited : w.attr_text;
    int glyph = b & ed.display_mask;
    if (b == EDIT_HARD_END) {
      glyph = ed.show_line_ends != 0 ? kHardEndGlyph : ' ';
    } else if (b == EDIT_SOFT_END) {
      glyph = ed.show_line_ends != 0 ? kSoftEndGlyph : ' ';
    }
    ed.line_buffer[col] = MakeCell(glyph, attr);
    if (IsLineEnd(b)) return pos + 1;
  }
  // A line wider than the window shows its first cells only.
  const int end = LineEnd(ed, start);
  return end < ed.length ? end + 1 : -1;
}

}  // namespace

void Redraw(EditRecord& ed) {
  WinRecord& w = *ed.window;
  int block_from = -1;
  int block_to = -2;
  if (ed.mark_offset >= 0) {
    block_from = std::min(ed.mark_offset, ed.cursor_offset);
    block_to = std::max(ed.mark_offset, ed.cursor_offset);
    if (block_to >= ed.length) block_to = ed.length - 1;
  }
  const int rows = std::min(static_cast<int>(ed.height), static_cast<int>(w.virt_rows));
  const int cols = std::min(static_cast<int>(ed.width), static_cast<int>(w.virt_cols));
  int line = ed.top_offset;
  ReadyRows(w, 0, rows);
  for (int row = 0; row < rows; ++row) {
    line = RenderLine(ed, line, block_from, block_to);
    Cell* cells = CellAt(w, row);
    for (int col = 0; col < cols; ++col) {
      if (cells[col] == ed.line_buffer[col]) continue;
      cells[col] = ed.line_buffer[col];
      ShowCell(ed.win, row, col);
    }
  }
}

void PlaceEditCursor(EditRecord& ed) {
  WinRecord& w = *ed.window;
  int row = ed.cursor_row;
  int col = ed.cursor_col;
  // A cursor past the window's edge shows at the start of the next row.
  if (col >= ed.width) {
    if (row + 1 < ed.height) {
      ++row;
      col = 0;
    } else {
      col = ed.width - 1;
    }
  }
  w.cursor_row = static_cast<int32_t>(std::clamp(row, 0, w.virt_rows - 1));
  w.cursor_col = static_cast<int16_t>(std::clamp(col, 0, w.virt_cols - 1));
  if (ed.win == WinCurrent) {
    cursor_row = w.cursor_row;
    cursor_col = w.cursor_col;
  }
  PlaceCursor();
}

}  // namespace winkit::edit
