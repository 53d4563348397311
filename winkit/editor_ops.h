// The editor's own operations, shared by its files: lines and offsets,
// insertion and removal with the room check, re-wrapping and justifying,
// display, block and search commands.
//
// Offsets are the truth; the record's pointers are brought in line with
// them by Locate.
#pragma once

#include "winkit/editor.h"

namespace winkit::edit {

inline bool IsLineEnd(uint8_t b) { return b == EDIT_HARD_END || b == EDIT_SOFT_END; }
inline bool IsBlank(uint8_t b) { return b == ' ' || b == EDIT_HARD_SPACE || IsLineEnd(b); }

// Lines (editor_text.cpp). A line runs from its start to its line end
// byte, or to the end byte for the last line.
int LineStart(const EditRecord& ed, int pos);
int LineEnd(const EditRecord& ed, int pos);  // offset of the line end or end byte
int LineNumber(const EditRecord& ed, int pos);
int LineStartOf(const EditRecord& ed, int line);  // the last line for a larger number
int LastLine(const EditRecord& ed);
// Start of the paragraph holding pos: just after the previous hard end.
int ParagraphStart(const EditRecord& ed, int pos);

// Whether n more characters fit.
bool Room(const EditRecord& ed, int n);
// Inserts n bytes at `at` when they fit; otherwise shows "Edit buffer is
// full" (once per key) and changes nothing. Offsets at or after `at`
// (cursor, block start) move with the text.
bool Insert(EditRecord& ed, int at, const uint8_t* bytes, int n);
bool InsertByte(EditRecord& ed, int at, uint8_t byte);
// Shows "Edit buffer is full" unless it was shown for this key already.
void ReportFull(EditRecord& ed);
// Removes n bytes at `at`; offsets inside the removed run go to `at`.
void Remove(EditRecord& ed, int at, int n);
// Shows a message box over the editor and makes the editor current again.
void Complain(EditRecord& ed, const char* message);

// Cursor line and column from the cursor offset; the view scrolls so that
// the cursor row is inside the window; the pointers follow the offsets.
void Locate(EditRecord& ed);
// Moves the cursor to column col of line `line` (its end when shorter).
void GoToLine(EditRecord& ed, int line, int col);

// Re-wrapping (editor_wrap.cpp). RewrapFrom re-wraps the lines from the one
// starting at `start` to the end of their paragraph and returns the start
// of the next paragraph, or -1 at the end of the text.
int RewrapFrom(EditRecord& ed, int start);
// RewrapFrom and, with justification on, justifying the paragraph.
int Reflow(EditRecord& ed, int start);
void RewrapAll(EditRecord& ed);

// Display (editor_view.cpp): every row from the top line, writing only
// the cells that changed; then the hardware cursor.
void Redraw(EditRecord& ed);
void PlaceEditCursor(EditRecord& ed);

// Blocks and search (editor_block.cpp).
void MarkBlock(EditRecord& ed);
void Paste(EditRecord& ed);
void Search(EditRecord& ed);
// Runs a movement command; false when key is none.
bool Move(EditRecord& ed, int key);

void ResetSearch();

}  // namespace winkit::edit
