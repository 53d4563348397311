#include "database/pick_list.h"

#include <cstring>

#include "database/app_list.h"
#include "database/db_internal.h"
#include "database/db_state.h"
#include "platform/crt.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"

namespace {

constexpr int kPage = 19;
constexpr int kNoteWidth = 50;

void mark(int16_t w, int row, bool on) { WinPutsAt(w, row, 1, on ? "\x10" : " "); }

// The note of the application at row, over the whole width of the line:
// a shorter note must not leave the end of a longer one behind.
void show_note(int16_t note_win, int row) {
  const app_record* a = app_at(static_cast<int16_t>(row), app_list);
  char line[kNoteWidth + 1];
  std::memset(line, ' ', kNoteWidth);
  line[kNoteWidth] = '\0';
  if (a != nullptr && a->note != nullptr) {
    const size_t n = std::strlen(a->note);
    std::memcpy(line, a->note, n < kNoteWidth ? n : kNoteWidth);
  }
  WinPutsAt(note_win, 0, 2, line);
}

int last_row() { return app_count > 0 ? app_count - 1 : 0; }

// The top of a page never goes above the first row, even in a list shorter
// than a page.
int16_t page_top(int top) { return static_cast<int16_t>(top < 0 ? 0 : top); }

// A long list's rows in a hidden window are written when they are first
// shown rather than all at once: a user who sees one page of thirty
// thousand rows waits for that page only. The rows are those the writes
// below would have left: the window's text attribute and the mode of when
// they were filled, from the list as it was then (every change of the list
// has them written first, database_detail::before_list_change).
struct DeferredRows {
  int16_t attr = 0;
  bool multi = false;
};
DeferredRows deferred[WIN_TABLE_SIZE];

constexpr int kNameColumn = 5;
constexpr int kStarColumn = 3;

void write_deferred_rows(WinRecord& w, int32_t first, int32_t last) {
  const DeferredRows& d = deferred[&w - WinTable];
  const app_record* a = app_at(static_cast<int16_t>(first), app_list);
  for (int32_t row = first; row < last && a != nullptr; ++row, a = a->next_app) {
    winkit::Cell* cells = winkit::CellAt(w, row);
    if (d.multi) cells[kStarColumn] = winkit::MakeCell('*', d.attr);
    winkit::Cell* name = cells + kNameColumn;
    for (const char* p = a->name; *p != '\0'; ++p) {
      *name++ = winkit::MakeCell(static_cast<uint8_t>(*p), d.attr);
    }
  }
}

// Defers the rows of the current window when writing them one by one
// would store each name as a plain run on its own row and nothing else: a
// hidden window whose rows have not been reached, that takes control
// codes as characters, has no insert mode or margins, has a row for every
// application and room for the longest name. True when it did; the
// window's cursor is then where the writes would have left it.
bool defer_rows() {
  if (app_list == nullptr || WinCurrent == 0) return false;
  WinRecord* w = winkit::OpenWindow(WinCurrent);
  constexpr uint16_t kOwnRules = WIN_SHOWN | WIN_CONTROL | WIN_INSERT | WIN_MARGINS;
  if (w == nullptr || w->contents == nullptr || (w->flags & kOwnRules) != 0) return false;
  if (app_count > w->virt_rows || !winkit::RowsUntouched(*w, 0, app_count)) return false;
  const int room = w->virt_cols - 1 - kNameColumn;
  if (room < 0 || database_detail::longest_app_name() > static_cast<size_t>(room)) return false;
  const app_record* last = app_at(static_cast<int16_t>(app_count - 1), app_list);
  if (last == nullptr) return false;
  deferred[WinCurrent] = DeferredRows{w->attr_text, multi_select_mode != 0};
  winkit::SetRowSource(*w, write_deferred_rows, app_count);
  database_detail::rows_deferred = true;
  w->cursor_row = app_count - 1;
  w->cursor_col = static_cast<int16_t>(kNameColumn + std::strlen(last->name));
  winkit::cursor_row = w->cursor_row;
  winkit::cursor_col = w->cursor_col;
  return true;
}

}  // namespace

bool database_detail::rows_deferred = false;

void database_detail::settle_deferred_rows() {
  rows_deferred = false;
  winkit::SettleRowSources();
}

void fill_application_rows() {
  if (defer_rows()) {
    winkit::PlaceCursor();
    return;
  }
  // Every row is written as PutsAt writes it; the hardware cursor is placed
  // once, at the end, where the last of them would have placed it.
  bool place = false;
  int row = 0;
  for (const app_record* a = app_list; a != nullptr; a = a->next_app, ++row) {
    if (multi_select_mode != 0) place = winkit::PutsAtUnplaced(row, 3, "*", AttrDefault) || place;
    place = winkit::PutsAtUnplaced(row, 5, a->name, AttrDefault) || place;
  }
  if (place) winkit::PlaceCursor();
}

int16_t pick_application(int16_t w, int16_t resume, int16_t browse) {
  if (multi_select_mode != 0) {
    pick_marks =
        static_cast<int16_t*>(alloc_or_die(static_cast<uint16_t>(app_count + 1), sizeof(int16_t)));
  }
  if (browse == 1) {
    pick_row = 0;
  } else if (resume == 0) {
    pick_row = 0;
    pick_top = 0;
  } else if (pick_row > last_row()) {
    pick_row = static_cast<int16_t>(last_row());
  } else {
    WinSetCursor(w, pick_top, 1);
  }
  mark(w, pick_row, true);
  WinSetCursor(w, pick_row, 1);

  int16_t note_win = -1;
  if (menu_mode == 1) {
    note_win = WinOpen(22, 8, 22, 61, nullptr, WIN_SHOWN, 1, 80, 3, ' ');
    if (note_win == -1) TerminalError("Unable to open appmenuWin.  Aborting");
    // Over the whole width of the line, as every later note is: the
    // first key then changes only what differs.
    if (app_list != nullptr && app_list->note != nullptr) show_note(note_win, 0);
  }

  for (;;) {
    const int16_t key = KeyGet();
    switch (key) {
      case KEY_ENTER:
        if (multi_select_mode != 0) return 4;
        if (browse == 1) return -1;
        if (note_win != -1) WinClose(note_win);
        return pick_row;
      case KEY_ESC:
        if (escape_disabled != 0) break;
        if (browse == 1 || batch_mode == 0) return -1;
        crt::exit(2);
      case KEY_SPACE:
        if (multi_select_mode == 0) break;
        pick_marks[pick_row] = static_cast<int16_t>(pick_marks[pick_row] == 0 ? 1 : 0);
        PutsAt(pick_row, 3, pick_marks[pick_row] == 0 ? "*" : " ", AttrDefault);
        break;
      case KEY_HOME:
        mark(w, pick_row, false);
        pick_row = 0;
        pick_top = 0;
        break;
      case KEY_UP:
        mark(w, pick_row, false);
        if (pick_row > 0) --pick_row;
        if (pick_row < pick_top) pick_top = pick_row;
        break;
      case KEY_DOWN:
        mark(w, pick_row, false);
        if (pick_row < last_row()) ++pick_row;
        if (pick_row > pick_top + kPage - 1) ++pick_top;
        break;
      case KEY_PGUP:
        mark(w, pick_row, false);
        pick_row = static_cast<int16_t>(pick_row - kPage < 0 ? 0 : pick_row - kPage);
        WinScroll(w, WIN_SCROLL_UP, kPage);
        pick_top = page_top(pick_top - kPage);
        break;
      case KEY_PGDN:
        mark(w, pick_row, false);
        pick_row =
            static_cast<int16_t>(pick_row + kPage > last_row() ? last_row() : pick_row + kPage);
        WinScroll(w, WIN_SCROLL_DOWN, kPage);
        pick_top = static_cast<int16_t>(pick_top + kPage);
        if (pick_top > last_row()) pick_top = page_top(app_count - kPage);
        break;
      case KEY_END:
        mark(w, pick_row, false);
        pick_row = static_cast<int16_t>(last_row());
        pick_top = page_top(app_count - kPage);
        break;
      default:
        break;
    }
    mark(w, pick_row, true);
    WinSetCursor(w, pick_row, 1);
    if (note_win != -1) show_note(note_win, pick_row);
  }
}
