// Editing one field: the cursor moves over the positions the picture lets
// the user type into, typed characters are checked against the picture,
// Del and Backspace close up runs of equal picture characters, and the
// view slides when the field is wider than the cells it may show.
#include <cctype>

#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/window.h"

namespace winkit {

namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

int FirstEditable(const FieldRecord& f) {
  for (int i = 0; i < f.length; ++i) {
    if (EditablePosition(f, i)) return i;
  }
  return -1;
}

int LastEditable(const FieldRecord& f) {
  for (int i = f.length - 1; i >= 0; --i) {
    if (EditablePosition(f, i)) return i;
  }
  return -1;
}

int NextEditable(const FieldRecord& f, int pos) {
  for (int i = pos + 1; i < f.length; ++i) {
    if (EditablePosition(f, i)) return i;
  }
  return -1;
}

int PreviousEditable(const FieldRecord& f, int pos) {
  for (int i = pos - 1; i >= 0; --i) {
    if (EditablePosition(f, i)) return i;
  }
  return -1;
}

// The last position of the run of equal picture characters that starts at
// pos.
int RunEnd(const FieldRecord& f, int pos) {
  int end = pos;
  while (end + 1 < f.length && f.picture_in_use[end + 1] == f.picture_in_use[pos]) ++end;
  return end;
}

// Whether character c may stand at a position with picture character p.
bool Suits(const FieldRecord& f, char p, int c) {
  if (c < 32 || c > 127) return false;
  if ((f.flags & (FIELD_INT | FIELD_DOUBLE)) != 0 || p == '#') {
    return std::isdigit(c) != 0 || c == ' ' || c == '-';
  }
  switch (p) {
    case '9':
      return c >= '0' && c <= '9';
    case 'A':
    case 'a':
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    default:
      return true;  // X and x: any printable character
  }
}

void DeleteAt(FieldRecord& f, int pos) {
  const int end = RunEnd(f, pos);
  for (int i = pos; i < end; ++i) f.working[i] = f.working[i + 1];
  f.working[end] = ' ';
}

void InsertAt(FieldRecord& f, int pos, char c) {
  const int end = RunEnd(f, pos);
  for (int i = end; i > pos; --i) f.working[i] = f.working[i - 1];
  f.working[pos] = c;
}

void ClearField(FieldRecord& f) {
  for (int i = 0; i < f.length; ++i) {
    if (EditablePosition(f, i)) f.working[i] = ' ';
  }
}

// Slides the view so that position pos is among the cells shown.
void SlideView(FieldRecord& f, int pos) {
  if (pos < f.view) f.view = I16(pos);
  if (pos >= f.view + f.shown_length) f.view = I16(pos - f.shown_length + 1);
  if (f.view > f.length - f.shown_length) f.view = I16(f.length - f.shown_length);
  if (f.view < 0) f.view = 0;
}

// The hardware cursor on position pos of the field.
void PlaceFieldCursor(const FieldRecord& f, int pos) {
  const int col = f.col + pos - f.view;
  if (WinRecord* w = OpenWindow(f.window)) {
    int row = f.row;
    int c = col;
    WrapCursor(*w, row, c);
    w->cursor_row = static_cast<int32_t>(row);
    w->cursor_col = I16(c);
    if (f.window == WinCurrent) {
      cursor_row = w->cursor_row;
      cursor_col = w->cursor_col;
    }
    if ((w->flags & WIN_SHOWN) != 0 && FollowCursor(*w)) {
      Recompose();
      BlitWindow(*w);
    }
  } else if (open_count == 0) {
    cursor_row = f.row;
    cursor_col = I16(col);
  }
  PlaceCursor();
}

bool EndsField(int key) {
  return key == KeyFieldUp || key == KeyFieldDown || key == KeyPrevPage || key == KeyNextPage ||
         key == KeyAbort || key == KeyFinish || key == KEY_ENTER;
}

// Reads keys until one ends the field; pos is where the cursor starts.
int16_t EditKeys(FieldRecord& f, int pos) {
  const bool editable = FieldEditable(f);
  const int first = FirstEditable(f);
  const int last = LastEditable(f);
  bool last_typed = false;  // the last position has had its one character
  for (;;) {
    SlideView(f, pos);
    DrawField(f, f.attr_edited);
    PlaceFieldCursor(f, pos);
    const int16_t key = KeyGet();
    if (EndsField(key)) return key;
    if (key == KeyCursorLeft || key == KeyCursorRight) {
      const int to = key == KeyCursorLeft ? PreviousEditable(f, pos) : NextEditable(f, pos);
      if (to < 0) {
        Beep();
      } else {
        pos = to;
        last_typed = false;
      }
    } else if (key == KeyToggleInsert) {
      field_insert = field_insert != 0 ? 0 : 1;
    } else if (key == KeyDeleteChar) {
      if (!editable || first < 0) {
        Beep();
      } else {
        DeleteAt(f, pos);
        last_typed = false;
      }
    } else if (key == KeyRubOut) {
      const int previous = PreviousEditable(f, pos);
      const bool can_edit = editable && first >= 0;
      if (can_edit && pos == last && last_typed) {
        f.working[pos] = ' ';
        last_typed = false;
      } else if (!can_edit || previous < 0) {
        Beep();
      } else {
        pos = previous;
        DeleteAt(f, pos);
      }
    } else if (key >= 32 && key <= 127) {
      if (!editable || first < 0) {
        Beep();
        continue;
      }
      if ((f.flags & FIELD_CLEAR_FIRST) != 0 && f.cleared == 0) {
        ClearField(f);
        f.cleared = 1;
      }
      const char p = f.picture_in_use[pos];
      if ((pos == last && last_typed) || !Suits(f, p, key)) {
        Beep();
        continue;
      }
      char c = static_cast<char>(key);
      if ((p == 'X' || p == 'A') && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (field_insert != 0) {
        InsertAt(f, pos, c);
      } else {
        f.working[pos] = c;
      }
      if (pos == last) {
        last_typed = true;
        if ((f.flags & FIELD_AUTO_END) != 0) {
          DrawField(f, f.attr_edited);
          return KEY_ENTER;
        }
      } else {
        pos = NextEditable(f, pos);
      }
    } else {
      Beep();
    }
  }
}

}  // namespace

int16_t EditField(FormRecord* form, FieldRecord& f) {
  const int first = FirstEditable(f);
  int pos = first < 0 ? 0 : first;
  int16_t key = 0;
  for (;;) {
    key = 0;
    if (f.choices != nullptr) key = RunChoiceList(form, f);
    if (key == 0) key = EditKeys(f, pos);
    if (key == KeyAbort || key == KeyFinish || f.validate == nullptr || !FieldEditable(f)) break;
    const int16_t at = f.validate(f.working, form);
    if (at == 0) break;
    pos = EditablePosition(f, at - 1) ? at - 1 : (first < 0 ? 0 : first);
  }
  f.view = 0;
  DrawField(f, f.attr_rest);
  return key;
}

}  // namespace winkit
