// The keyboard in the Volumes window: TAB moves it between the dialog and
// the panel, the cursor keys move the highlight, and ENTER places the
// highlighted volume into the field that waits for one.
#include <cstdio>

#include "database/pick_list.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"
#include "workstn/utils/manager/appadmin_volwin.h"

namespace appadmin {

namespace {

constexpr const char* kTabFailure = "Can not define TAB";

// 1 while the keyboard came into the panel from a first-key wait: only
// then is there a field that a placed entry goes to.
int16_t& placing_for_wait = admin_state.placing_for_wait;

WinRecord& panel() { return WinTable[volumes_win]; }

// Moves the panel's view as the kit's own output does when the cursor
// leaves it: rows just far enough, columns a step further on, so that
// the end of a long name shows.
void follow_view(int row, int col) {
  const WinRecord& w = panel();
  const int rows = w.bottom - w.top - 1;
  const int cols = w.right - w.left - 1;
  const int step = cols > 6 ? 8 : 1;
  if (row < w.view_row) {
    WinScroll(volumes_win, WIN_SCROLL_UP, w.view_row - row);
  } else if (row >= w.view_row + rows) {
    WinScroll(volumes_win, WIN_SCROLL_DOWN, row - w.view_row - rows + 1);
  }
  if (col >= w.view_col + cols) {
    const int target = col + step - cols;
    WinScroll(volumes_win, WIN_SCROLL_RIGHT, target - w.view_col);
  } else if (col < w.view_col) {
    const int target = col - step > 0 ? col - step : 0;
    WinScroll(volumes_win, WIN_SCROLL_LEFT, w.view_col - target);
  }
}

void put_marker(bool on) {
  if (panel_entry_count == 0 || panel_col != kPanelMarkerCol) return;
  WinPutsAt(volumes_win, panel_entries[panel_sel].row, kPanelMarkerCol, on ? "\x10" : " ");
}

// The highlighted entry in view, its marker (in the marker column) and
// the cursor on it.
void show_highlight() {
  if (panel_entry_count == 0) return;
  const int16_t row = panel_entries[panel_sel].row;
  follow_view(row, panel_col);
  put_marker(true);
  WinSetCursor(volumes_win, row, panel_col);
}

void enter_panel() {
  WinSelect(volumes_win);
  if (panel_entry_count > 0) WinSetCursor(volumes_win, panel_entries[panel_sel].row, panel_col);
  focus_in_dialog = 0;
}

int16_t last_entry() { return static_cast<int16_t>(panel_entry_count - 1); }

// Carries out a moving key; false for a key the panel does not take.
bool move(int16_t key) {
  switch (key) {
    case KEY_HOME:
      panel_sel = 0;
      WinScroll(volumes_win, WIN_SCROLL_UP, panel().view_row);
      return true;
    case KEY_UP:
      if (panel_sel > 0) --panel_sel;
      return true;
    case KEY_PGUP:
      panel_sel = static_cast<int16_t>(panel_sel > kPanelPage ? panel_sel - kPanelPage : 0);
      WinScroll(volumes_win, WIN_SCROLL_UP, kPanelPage);
      return true;
    case KEY_PGDN:
      panel_sel = static_cast<int16_t>(
          panel_sel + kPanelPage < last_entry() ? panel_sel + kPanelPage : last_entry());
      WinScroll(volumes_win, WIN_SCROLL_DOWN, kPanelPage);
      return true;
    case KEY_DOWN:
      if (panel_sel < last_entry()) ++panel_sel;
      return true;
    case KEY_END:
      panel_sel = last_entry();
      return true;
    case KEY_LEFT:
      panel_col = kPanelMarkerCol;
      return true;
    case KEY_RIGHT:
      panel_col = static_cast<int16_t>(
          panel_col + kPanelColStep < kPanelLastCol ? panel_col + kPanelColStep : kPanelLastCol);
      return true;
    default:
      return false;
  }
}

bool placing_allowed() {
  return placing_for_wait == 1 && entry_mode == ENTRY_ADD && current_app != nullptr &&
         pick_target != 0;
}

// ID placement: while the waiting field is a volume of an application
// whose volumes are referred to otherwise than by name.
bool volumes_by_id() {
  if (current_app == nullptr || current_app->volumes == nullptr) return false;
  return vol_kind(current_app->volumes[0].ref_flags) != VOL_BY_NAME;
}

}  // namespace

const PanelHeading* heading_of(int16_t index) {
  const int16_t row = panel_entries[index].row;
  const PanelHeading* found = nullptr;
  for (int16_t h = 0; h < panel_heading_count; ++h) {
    if (panel_headings[h].row <= row) found = &panel_headings[h];
  }
  return found;
}

const char* refusal_reason(int16_t index) {
  const PanelEntry& e = panel_entries[index];
  const bool tavix = index < tavix_entries;
  if (pick_target == PICK_NETWARE_PAIR) return tavix ? "not NetWare Vol" : nullptr;
  if (pick_target == PICK_POSITION_SERVER) return tavix ? nullptr : "not Tavix Vol";
  // The application name is looked at first: while ADD waits for the name
  // the record has no volumes yet.
  const bool name_target = pick_target == PICK_APP_NAME;
  if (!name_target && volumes_by_id()) return nullptr;
  if (e.name[0] == '\0') return "no Volume Name";
  if (!tavix && !name_target) return "not Tavix Vol";
  return nullptr;
}

bool place_entry(int16_t index) {
  if (const char* reason = refusal_reason(index)) {
    refusal_box(reason);
    return false;
  }
  const PanelEntry& e = panel_entries[index];
  const PanelHeading* heading = heading_of(index);
  const char* server = heading != nullptr ? heading->name : "";
  if (pick_target == PICK_NETWARE_PAIR) {
    std::snprintf(pick_text, sizeof pick_text, "%s", e.name);
    std::snprintf(pick_server, sizeof pick_server, "%s", server);
  } else if (pick_target == PICK_POSITION_SERVER) {
    std::snprintf(pick_server, sizeof pick_server, "%s", server);
    pick_drive = e.drive;
  } else if (pick_target != PICK_APP_NAME && volumes_by_id()) {
    std::snprintf(pick_text, sizeof pick_text, "%6.6lx", static_cast<unsigned long>(e.id));
  } else {
    std::snprintf(pick_text, sizeof pick_text, "%s", e.name);
  }
  return true;
}

void refusal_box(const char* reason) {
  const int16_t previous = WinCurrent;
  int16_t row = 0;
  int16_t col = 0;
  WinGetCursor(previous, &row, &col);
  const int16_t box = open_or_die(14, 26, 19, 48, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CONTROL, 0,
                                  0, 1, "Unable to open show delete window.  Aborting");
  WinPutsAt(box, 1, 3, "Invalid Entry");
  WinPutsAt(box, 2, 3, reason);
  if (KeyUndefine(KEY_TAB) != 0) TerminalError(kTabFailure);
  // Any key only closes the box: F1 must not close the panel under it.
  const KeyFilterFn filter = KeySetFilter(nullptr);
  KeyGet();
  KeySetFilter(filter);
  if (KeyDefine(KEY_TAB, switch_focus, 0) != 0) TerminalError(kTabFailure);
  WinClose(box);
  WinSelect(previous);
  WinSetCursor(previous, row, col);
}

void leave_panel() {
  focus_in_dialog = 1;
  make_current(dialog_win, dialog_row, dialog_col);
}

void navigate_panel() {
  if (panel_entered == 0) panel_sel = 0;
  show_highlight();
  for (;;) {
    const int16_t key = KeyGet();
    // Their bindings have switched the focus or closed the panel already.
    if (key == KEY_TAB || key == KEY_F1) return;
    if (volumes_win_open != 1 || panel_entry_count == 0) continue;
    if (key == KEY_ENTER) {
      if (!placing_allowed()) continue;
      if (place_entry(panel_sel)) {
        pick_placed = 1;
        put_marker(false);
        leave_panel();
        return;
      }
      show_highlight();
      continue;
    }
    const bool marker_shown = panel_col == kPanelMarkerCol;
    if (marker_shown) put_marker(false);
    if (!move(key)) {
      if (marker_shown) put_marker(true);
      continue;
    }
    show_highlight();
  }
}

int16_t switch_focus(int16_t key, KeyBinding* /*binding*/) {
  if (volumes_win_open != 1 || volumes_win == 0) return key;
  if (focus_in_dialog == 0) {
    leave_panel();
    return key;
  }
  dialog_win = WinCurrent;
  WinGetCursor(dialog_win, &dialog_row, &dialog_col);
  if (list_mode == 1) WinPutsAt(dialog_win, pick_row, 1, " ");
  int16_t command = 0;
  placing_for_wait = awaiting_first_key;
  if (awaiting_first_key == 1) {
    command = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 2,
                          "Unable to open commandWin7.  Aborting");
    WinPutsAtAttr(command, 0, 0, " ENTER to place entry in the selected field", kKeyHelpAttr);
  }
  enter_panel();
  navigate_panel();
  if (command != 0) WinClose(command);
  placing_for_wait = 0;
  awaiting_first_key = 0;
  panel_entered = 1;
  return key;
}

}  // namespace appadmin
