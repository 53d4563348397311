// Choice lists: a framed list of strings opened under a field while it is
// edited. End and Home step through the entries, Ctrl-End and Ctrl-Home
// move a window height, Enter puts the chosen value into the field.
#include <algorithm>
#include <cstring>
#include <new>

#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"

namespace {

// Upper limit of the window height; the height actually used is also the paging step.
constexpr int kListRows = 8;  // entries shown at once

int16_t I16(int v) { return static_cast<int16_t>(v); }

}  // namespace

// Starts an empty list with null links and a zero count, which ChoiceAdd relies on for its first
// append. The caller owns it and releases it with ChoiceFree.
ChoiceList* ChoiceCreate(int wrap) {
  auto* list = new (std::nothrow) ChoiceList{};
  if (list == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return nullptr;
  }
  list->check = CHOICE_CHECK;
  list->wrap = I16(wrap != 0 ? 1 : 0);
  return list;
}

// Appends at the tail, so entries show in the order they were added. The text and value pointers
// are stored as given, so the strings must outlive the list.
int16_t ChoiceAdd(ChoiceList* list, const char* text, const char* value) {
  if (list == nullptr || list->check != CHOICE_CHECK) {
    KitErrno = KIT_NOT_A_CHOICE_LIST;
    return -1;
  }
  auto* entry = new (std::nothrow) ChoiceEntry{};
  if (entry == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return -1;
  }
  entry->check = CHOICE_CHECK;
  entry->text = text != nullptr ? text : "";
  entry->value = value;
  entry->previous = list->last;
  if (list->last == nullptr) {
    list->first = entry;
  } else {
    list->last->next = entry;
  }
  list->last = entry;
  ++list->count;
  return 0;
}

int16_t ChoiceFree(ChoiceList* list) {
  if (list == nullptr || list->check != CHOICE_CHECK) {
    KitErrno = KIT_NOT_A_CHOICE_LIST;
    return -1;
  }
  ChoiceEntry* e = list->first;
  while (e != nullptr && e->check == CHOICE_CHECK) {
    ChoiceEntry* next = e->next;
    e->check = 0;
    delete e;
    e = next;
  }
  list->check = 0;
  delete list;
  return 0;
}

namespace winkit {

namespace {

// State of one open list. RunChoiceList owns the entries array, but the records it points to still
// belong to the ChoiceList.
struct ListView {
  ChoiceList* list;
  ChoiceEntry** entries;  // by index
  int count;
  int current;
  int win;
  int rows;
};

void DrawList(ListView& v) {
  WinRecord& w = WinTable[v.win];
  // Scrolls just far enough to keep the current entry visible. With 8 rows, current 10 and
  // view_row 0, the allowed range is 3 to 10, so view_row becomes 3.
  w.view_row = static_cast<int32_t>(
      std::clamp(static_cast<int>(w.view_row), v.current - v.rows + 1, v.current));
  ReadyRows(w, 0, v.count);
  for (int i = 0; i < v.count; ++i) {
    const int attr = i == v.current ? w.attr_edited : w.attr_text;
    const char* text = v.entries[i]->text;
    const int length = static_cast<int>(std::strlen(text));
    // Blanks after the text carry the highlight across the full width; text beyond the last column
    // is cut.
    for (int c = 0; c < w.virt_cols; ++c) {
      const int ch = c < length ? static_cast<uint8_t>(text[c]) : ' ';
      w.contents[i * w.virt_cols + c] = MakeCell(ch, attr);
    }
  }
  Recompose();
  BlitWindow(w);
}

// Opens the list window under the field (above it when there is no room
// below), as wide as the longest entry.
int OpenListWindow(const FieldRecord& f, const ListView& v) {
  int row = f.row;
  int col = f.col;
  // Turns the field's place in its window into a screen position: the window's corner and border
  // are added, the scrolled part is subtracted.
  if (const WinRecord* w = OpenWindow(f.window)) {
    row += w->top + BorderWidth(*w) - w->view_row;
    col += w->left + BorderWidth(*w) - w->view_col;
  }
  int width = 1;
  for (int i = 0; i < v.count; ++i) {
    width = std::max(width, static_cast<int>(std::strlen(v.entries[i]->text)));
  }
  width = std::min(width, kScreenCols - 2);
  int top = row + 1;
  // The bottom border sits at top + rows + 1. If that passes the last screen row, the list goes
  // above: for a field on row 20 and 8 rows, top becomes 10 and the bottom border lands on 19.
  if (top + v.rows + 1 > kScreenRows - 1) top = std::max(0, row - v.rows - 2);
  int left = std::clamp(col, 0, kScreenCols - width - 2);
  return WinOpen(top, left, top + v.rows + 1, left + width + 1, nullptr, WIN_BORDER | WIN_FIXED,
                 v.count, width, -1, ' ');
}

// The chosen value over the field's positions, blank after its end.
void Choose(FieldRecord& f, const ChoiceEntry& e) {
  const char* value = e.value != nullptr ? e.value : e.text;
  const size_t length = std::strlen(value);
  size_t next = 0;
  for (int i = 0; i < f.length; ++i) {
    // Picture literals are skipped without using up a character: the value 1234 under the picture
    // 99-99 gives 12-34.
    if (!EditablePosition(f, i)) continue;
    f.working[i] = next < length ? value[next] : ' ';
    ++next;
  }
}

}  // namespace

// A nonzero result is the key that ends the field. On 0, returned after a failure or when a key is
// handed on, EditField continues with EditKeys.
int16_t RunChoiceList(FormRecord* /*form*/, FieldRecord& f) {
  ChoiceList* list = f.choices;
  if (list->check != CHOICE_CHECK) {
    KitErrno = KIT_NOT_A_CHOICE_LIST;
    return 0;
  }
  if (list->count <= 0 || list->first == nullptr) {
    KitErrno = KIT_CHOICE_LIST_EMPTY;
    return 0;
  }
  ListView v{list, new (std::nothrow) ChoiceEntry*[static_cast<size_t>(list->count)], 0, 0, 0, 0};
  if (v.entries == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return 0;
  }
  // The count test keeps the array within bounds even if the chain is longer than count says.
  for (ChoiceEntry* e = list->first; e != nullptr && v.count < list->count; e = e->next) {
    if (e->check != CHOICE_CHECK) {
      KitErrno = KIT_NOT_A_CHOICE_ENTRY;
      delete[] v.entries;
      return 0;
    }
    v.entries[v.count++] = e;
  }
  v.rows = std::min(v.count, kListRows);
  const int16_t remembered = WinCurrent;
  v.win = OpenListWindow(f, v);
  if (v.win < 0) {
    delete[] v.entries;
    return 0;
  }
  DrawList(v);
  WinShow(v.win);

  const bool wrap = list->wrap != 0;
  int16_t result = 0;
  while (result == 0) {
    const int16_t key = KeyGet();
    const int last = v.count - 1;
    if (key == KeyListNext || key == KeyListPrev) {
      const int step = key == KeyListNext ? 1 : -1;
      int to = v.current + step;
      if (to < 0 || to > last) {
        if (!wrap) {
          Beep();
          continue;
        }
        to = to < 0 ? last : 0;
      }
      v.current = to;
      DrawList(v);
    } else if (key == KeyListPageDown || key == KeyListPageUp) {
      const bool down = key == KeyListPageDown;
      if ((down && v.current == last) || (!down && v.current == 0)) {
        Beep();
        continue;
      }
      // Paging stops at the ends whatever wrap says: with 10 entries, 8 rows and current 5, page
      // down aims at 13 and lands on 9.
      v.current = std::clamp(v.current + (down ? v.rows : -v.rows), 0, last);
      DrawList(v);
    } else if (key == KEY_ENTER) {
      Choose(f, *v.entries[v.current]);
      result = KEY_ENTER;
    } else if (key == KeyAbort || key == KeyFinish || key == KeyFieldUp || key == KeyFieldDown) {
      result = key;
    } else if (key > 255) {
      // other extended keys are ignored
    } else if ((f.flags & FIELD_CHOICE_KEEP) != 0) {
      while (KeyReady() != 0) KeyGet();
    } else {
      // An ordinary key closes the list and is pushed back for EditKeys to read; result stays 0 so
      // that the field is then edited by hand.
      KeyPush(key);
      break;
    }
  }
  WinClose(v.win);
  if (OpenWindow(remembered) != nullptr) WinSelect(remembered);
  delete[] v.entries;
  return result;
}

}  // namespace winkit
