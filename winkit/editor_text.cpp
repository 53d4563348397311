// The editor's text: lines, the room check, inserting and removing bytes
// with the cursor and block start kept on their characters, and finding
// the cursor's line and column.
#include <algorithm>
#include <cstring>

#include "winkit/editor_ops.h"
#include "winkit/msgbox.h"

namespace winkit::edit {

namespace {

// Keeps the text as one run of bytes with the end byte at offset length, and no index of lines:
// line questions are answered by scanning. Insert and Remove shift the tail and correct the cursor
// and mark offsets, but not the line, column or pointers. Locate derives those, so it has to
// follow a change before they are used.
int16_t I16(int v) { return static_cast<int16_t>(v); }

}  // namespace

int LineStart(const EditRecord& ed, int pos) {
  while (pos > 0 && !IsLineEnd(ed.text[pos - 1])) --pos;
  return pos;
}

int LineEnd(const EditRecord& ed, int pos) {
  while (pos < ed.length && !IsLineEnd(ed.text[pos])) ++pos;
  return pos;
}

// Lines count from 0, and a line end byte belongs to the line it ends. Text that ends in a line
// end has an empty last line.
int LineNumber(const EditRecord& ed, int pos) {
  int line = 0;
  for (int i = 0; i < pos && i < ed.length; ++i) {
    if (IsLineEnd(ed.text[i])) ++line;
  }
  return line;
}

int LineStartOf(const EditRecord& ed, int line) {
  int start = 0;
  for (int i = 0; i < ed.length && line > 0; ++i) {
    if (IsLineEnd(ed.text[i])) {
      start = i + 1;
      --line;
    }
  }
  return start;
}

int LastLine(const EditRecord& ed) { return LineNumber(ed, ed.length); }

int ParagraphStart(const EditRecord& ed, int pos) {
  while (pos > 0 && ed.text[pos - 1] != EDIT_HARD_END) --pos;
  return pos;
}

// With capacity 100 and length 95, three more characters fit and four do not.
bool Room(const EditRecord& ed, int n) { return ed.length + n <= ed.capacity - 2; }

void Complain(EditRecord& ed, const char* message) {
  MessageBox("ERROR", message);
  WinSelect(ed.win);
}

void ReportFull(EditRecord& ed) {
  // One key can set off a re-wrap that fails to insert on several lines; the flag keeps that to a
  // single box.
  if (ed.full_reported != 0) return;
  ed.full_reported = 1;
  Complain(ed, "Edit buffer is full");
}

bool Insert(EditRecord& ed, int at, const uint8_t* bytes, int n) {
  if (n <= 0) return true;
  if (!Room(ed, n)) {
    ReportFull(ed);
    return false;
  }
  // The end byte moves with the text.
  const int tail = ed.length - at + 1;
  std::memmove(ed.text + at + n, ed.text + at, static_cast<size_t>(tail));
  // The tail has already moved, so bytes must not point into the text buffer.
  std::memcpy(ed.text + at, bytes, static_cast<size_t>(n));
  ed.length = I16(ed.length + n);
  if (ed.cursor_offset >= at) ed.cursor_offset = I16(ed.cursor_offset + n);
  if (ed.mark_offset >= at) ed.mark_offset = I16(ed.mark_offset + n);
  return true;
}

bool InsertByte(EditRecord& ed, int at, uint8_t byte) { return Insert(ed, at, &byte, 1); }

void Remove(EditRecord& ed, int at, int n) {
  // Cutting n to the text left keeps the end byte: length 10, at 8 and n 5 remove two characters.
  n = std::min(n, ed.length - at);
  if (n <= 0) return;
  const int tail = ed.length - at - n + 1;
  std::memmove(ed.text + at, ed.text + at + n, static_cast<size_t>(tail));
  ed.length = I16(ed.length - n);
  // Removing 3 bytes at 4 turns offset 9 into 6 and 5 into 4; offset 3, or a mark of -1, stays.
  const auto adjust = [at, n](int16_t& offset) {
    if (offset >= at + n) {
      offset = I16(offset - n);
    } else if (offset > at) {
      offset = I16(at);
    }
  };
  adjust(ed.cursor_offset);
  adjust(ed.mark_offset);
}

void Locate(EditRecord& ed) {
  ed.cursor_offset =
      I16(std::clamp(static_cast<int>(ed.cursor_offset), 0, static_cast<int>(ed.length)));
  int line = 0;
  int start = 0;
  for (int i = 0; i < ed.cursor_offset; ++i) {
    if (IsLineEnd(ed.text[i])) {
      ++line;
      start = i + 1;
    }
  }
  ed.cursor_line = I16(line);
  ed.cursor_col = I16(ed.cursor_offset - start);
  const int height = std::max(1, static_cast<int>(ed.height));
  if (ed.top_line > line) ed.top_line = I16(line);
  if (ed.top_line < line - height + 1) ed.top_line = I16(line - height + 1);
  if (ed.top_line < 0) ed.top_line = 0;
  ed.cursor_row = I16(line - ed.top_line);
  ed.top_offset = I16(LineStartOf(ed, ed.top_line));
  ed.cursor = ed.text + ed.cursor_offset;
  ed.end = ed.text + ed.length;
  ed.top = ed.text + ed.top_offset;
  ed.mark = ed.mark_offset >= 0 ? ed.text + ed.mark_offset : nullptr;
}

void GoToLine(EditRecord& ed, int line, int col) {
  const int start = LineStartOf(ed, std::max(0, line));
  const int end = LineEnd(ed, start);
  ed.cursor_offset = I16(std::min(start + std::max(0, col), end));
}

}  // namespace winkit::edit
