// The editor's movement commands, block marking with copy and cut, paste
// and the forward search with its "Target:" prompt.
#include <algorithm>
#include <cstring>
#include <new>

#include "winkit/editor_ops.h"
#include "winkit/forms.h"

namespace winkit::edit {

namespace {

// Each command works by changing offsets in the record, and the line, column, row and pointers are
// stale until Locate runs again. Move matches the key against the editor's own key table.
// MarkBlock runs its own key loop on top of Move until a copy, a cut or Esc, and CopyBlock fills
// the scrap that Paste inserts. The scrap belongs to one editor, while the search target is shared
// by all of them.
int16_t I16(int v) { return static_cast<int16_t>(v); }

// The search target lives as long as the program: 79 characters and a
// NUL, blank-filled before the first search.
char search_target[80];
bool target_ready = false;

bool IsKey(const EditRecord& ed, int key, int slot) { return key == ed.keys[slot]; }

void WordRight(EditRecord& ed) {
  int pos = ed.cursor_offset;
  while (pos < ed.length && !IsBlank(ed.text[pos])) ++pos;
  while (pos < ed.length && IsBlank(ed.text[pos])) ++pos;
  ed.cursor_offset = I16(pos);
}

// Blanks go first, so from the start of a word this reaches the start of the previous one. Line
// ends count as blanks and are crossed.
void WordLeft(EditRecord& ed) {
  int pos = ed.cursor_offset;
  while (pos > 0 && IsBlank(ed.text[pos - 1])) --pos;
  while (pos > 0 && !IsBlank(ed.text[pos - 1])) --pos;
  ed.cursor_offset = I16(pos);
}

// Moves the view by lines (positive: the text goes up) and keeps the cursor
// on its text line while that stays in the window.
void ScrollView(EditRecord& ed, int lines) {
  const int last = LastLine(ed);
  const int top = std::clamp(ed.top_line + lines, 0, std::max(0, last));
  if (top == ed.top_line) return;
  ed.top_line = I16(top);
  const int bottom = top + ed.height - 1;
  // Locate pulls top_line back to a cursor outside the window, so the cursor has to follow the
  // view or the scroll would be undone.
  if (ed.cursor_line < top) GoToLine(ed, top, ed.cursor_col);
  if (ed.cursor_line > bottom) GoToLine(ed, bottom, ed.cursor_col);
}

// A page is the window height less one line; the view moves with the
// cursor.
void Page(EditRecord& ed, bool down) {
  const int step = std::max(1, ed.height - 1);
  const int last = LastLine(ed);
  const int target =
      down ? std::min(ed.cursor_line + step, last) : std::max(ed.cursor_line - step, 0);
  const int moved = target - ed.cursor_line;
  ed.top_line = I16(std::clamp(ed.top_line + moved, 0, std::max(0, last)));
  GoToLine(ed, target, ed.cursor_col);
}

void CopyBlock(EditRecord& ed, bool cut) {
  int from = std::min(ed.mark_offset, ed.cursor_offset);
  int to = std::max(ed.mark_offset, ed.cursor_offset);
  if (to >= ed.length) to = ed.length - 1;  // never the end byte
  // Both ends belong to the block: mark 9 and cursor 4 copy offsets 4 to 9, so n is 6. With both
  // at the end of the text n is 0 and the scrap becomes empty.
  const int n = std::max(0, to - from + 1);
  auto* scrap = new (std::nothrow) uint8_t[static_cast<size_t>(n) + 1];
  if (scrap == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return;
  }
  if (n > 0) std::memcpy(scrap, ed.text + from, static_cast<size_t>(n));
  // The old scrap goes only once the new one is filled, so a failed allocation keeps it and, for a
  // cut, leaves the text alone.
  delete[] ed.scrap;
  ed.scrap = scrap;
  ed.scrap_length = I16(n);
  if (cut && n > 0) {
    Remove(ed, from, n);
    ed.cursor_offset = I16(from);
  }
}

}  // namespace

void ResetSearch() { target_ready = false; }

// A movement key gives true even when the cursor cannot go further, so MarkBlock beeps only for
// other keys.
bool Move(EditRecord& ed, int key) {
  const int line = ed.cursor_line;
  const int col = ed.cursor_col;
  if (IsKey(ed, key, EDIT_KEY_LEFT)) {
    if (ed.cursor_offset > 0) --ed.cursor_offset;
  } else if (IsKey(ed, key, EDIT_KEY_RIGHT)) {
    if (ed.cursor_offset < ed.length) ++ed.cursor_offset;
  } else if (IsKey(ed, key, EDIT_KEY_UP)) {
    if (line > 0) GoToLine(ed, line - 1, col);
  } else if (IsKey(ed, key, EDIT_KEY_DOWN)) {
    if (line < LastLine(ed)) GoToLine(ed, line + 1, col);
  } else if (IsKey(ed, key, EDIT_KEY_WORD_LEFT)) {
    WordLeft(ed);
  } else if (IsKey(ed, key, EDIT_KEY_WORD_RIGHT)) {
    WordRight(ed);
  } else if (IsKey(ed, key, EDIT_KEY_HOME)) {
    ed.cursor_offset = I16(LineStart(ed, ed.cursor_offset));
  } else if (IsKey(ed, key, EDIT_KEY_END)) {
    ed.cursor_offset = I16(LineEnd(ed, ed.cursor_offset));
  } else if (IsKey(ed, key, EDIT_KEY_PAGE_UP) || IsKey(ed, key, EDIT_KEY_PAGE_DOWN)) {
    Page(ed, IsKey(ed, key, EDIT_KEY_PAGE_DOWN));
  } else if (IsKey(ed, key, EDIT_KEY_SCROLL_UP)) {
    ScrollView(ed, 1);
  } else if (IsKey(ed, key, EDIT_KEY_SCROLL_DOWN)) {
    ScrollView(ed, -1);
  } else if (IsKey(ed, key, EDIT_KEY_WINDOW_TOP)) {
    GoToLine(ed, ed.top_line, col);
  } else if (IsKey(ed, key, EDIT_KEY_WINDOW_BOTTOM)) {
    GoToLine(ed, std::min(ed.top_line + ed.height - 1, LastLine(ed)), col);
  } else if (IsKey(ed, key, EDIT_KEY_TEXT_START)) {
    ed.cursor_offset = 0;
  } else if (IsKey(ed, key, EDIT_KEY_TEXT_END)) {
    ed.cursor_offset = ed.length;
  } else {
    return false;
  }
  return true;
}

void MarkBlock(EditRecord& ed) {
  ed.mark_offset = ed.cursor_offset;
  ed.mark_line = ed.cursor_line;
  ed.mark_col = ed.cursor_col;
  for (;;) {
    // Move changes offsets only; Redraw and PlaceEditCursor need the top offset, row and column
    // that Locate derives from them.
    Locate(ed);
    Redraw(ed);
    PlaceEditCursor(ed);
    const int16_t key = KeyGet();
    ed.last_key = key;
    if (key == KEY_ESC) break;
    if (IsKey(ed, key, EDIT_KEY_COPY) || IsKey(ed, key, EDIT_KEY_CUT)) {
      CopyBlock(ed, IsKey(ed, key, EDIT_KEY_CUT));
      break;
    }
    if (!Move(ed, key)) Beep();
  }
  // -1 stands for no block: Redraw then marks nothing and the next Locate sets the mark pointer to
  // null.
  ed.mark_offset = -1;
  ed.mark_line = 0;
  ed.mark_col = 0;
}

void Paste(EditRecord& ed) {
  if (ed.scrap == nullptr || ed.scrap_length <= 0) return;
  if (!Room(ed, ed.scrap_length)) {
    Complain(ed, "Edit buffer too full to insert scrap");
    return;
  }
  const int at = ed.cursor_offset;
  Insert(ed, at, ed.scrap, ed.scrap_length);
  // Insert pushed the cursor past the new text; this puts it back on the first pasted character.
  ed.cursor_offset = I16(at);
}

void Search(EditRecord& ed) {
  if (!target_ready) {
    StrBlank(search_target, sizeof search_target);
    target_ready = true;
  }
  const WinRecord& w = *ed.window;
  const int b = BorderWidth(w);
  const int row = w.bottom - b;
  const int16_t prompt = WinOpen(row, w.left + b, row, w.right - b, nullptr,
                                 WIN_SHOWN | WIN_CURSOR | WIN_FIXED, 0, 0, -1, ' ');
  if (prompt < 0) return;
  WinPutsAt(prompt, 0, 0, "Target:");
  const int width = WinTable[prompt].virt_cols - 15;
  FieldAdd(nullptr, prompt, 0, 8, search_target, nullptr, nullptr, nullptr, nullptr, AttrDefault,
           AttrDefault, width, FIELD_TEXT | FIELD_CLEAR_FIRST, nullptr, nullptr, nullptr);
  const int16_t key = FormRead();
  WinClose(prompt);
  WinSelect(ed.win);
  if (key == KEY_ESC || key < 0) return;

  // The field is padded with blanks, so trailing ones are not part of the target; leading ones
  // are.
  int n = static_cast<int>(std::strlen(search_target));
  while (n > 0 && search_target[n - 1] == ' ') --n;
  if (n == 0) return;
  const auto* target = reinterpret_cast<const uint8_t*>(search_target);
  // The scan starts at the cursor itself, so a match already under it is found again, and it does
  // not wrap round to the start.
  for (int pos = ed.cursor_offset; pos + n <= ed.length; ++pos) {
    if (std::memcmp(ed.text + pos, target, static_cast<size_t>(n)) == 0) {
      const int row_before = ed.cursor_row;
      ed.cursor_offset = I16(pos);
      ed.top_line = I16(std::max(0, LineNumber(ed, pos) - row_before));
      return;
    }
  }
  Beep();
}

}  // namespace winkit::edit
