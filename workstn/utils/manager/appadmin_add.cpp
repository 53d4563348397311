// ADD: a new application asked field by field and put into the list at
// its place in name order.
#include <cstdio>
#include <cstring>

#include "database/app_list.h"
#include "database/db_state.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

constexpr int kNameWidth = 32;

// The application name: placed from the Volumes window, or typed. 0, or
// 1 on Esc.
int16_t ask_new_name(app_record* r, int16_t win) {
  PutsAt(1, 3, "NAME: ", kLabelAttr);
  pick_target = PICK_APP_NAME;
  // Cleared before the wait, so that only a name placed during this question counts and not one
  // left from an earlier pick.
  pick_placed = 0;
  const char* help = " Type the Application name  (ESC to abort)";
  int16_t command = 0;
  const int16_t key =
      wait_first_key(win, 4, 10, 41, 0, help, "Unable to open commandWin1.  Aborting", &command);
  int16_t result = 0;
  if (key == KEY_ESC) {
    result = 1;
  } else if (pick_placed == 1) {
    // A placed name is kept as placed, without blanks after it.
    r->name = new_text(pick_text, kNameWidth + 1);
    WinPutsAtAttr(win, 1, 9, r->name, kPlacedAttr);
  } else {
    char field[kNameWidth + 1];
    fill_field(field, kNameWidth, nullptr);
    if (read_field(win, 1, 9, field, kPicture32, FieldNotBlank, help, AttrDefault) == KEY_ESC) {
      result = 1;
    } else {
      r->name = new_text(field, kNameWidth + 1);
    }
  }
  // Every outcome, Esc included, comes through here, so the pick target is withdrawn and the
  // command window closed once for all of them.
  pick_target = 0;
  WinClose(command);
  return result;
}

// Number of volumes, map type and the volume dialog. 0, or 1 on Esc.
int16_t ask_volumes(app_record* r, int16_t win) {
  WinPutsAtAttr(win, 3, 3, "NUMBER OF VOLUMES:", kLabelAttr);
  char count[2] = "1";
  if (read_field(win, 3, 22, count, "9", check_digit,
                 " Number of Compact Disc volumes  (ESC to abort)", AttrDefault) == KEY_ESC) {
    return 1;
  }
  // The field holds one character, so the count runs from 0 to 9; anything but a digit counts as
  // 0.
  r->entry_count = static_cast<int16_t>(count[0] >= '0' && count[0] <= '9' ? count[0] - '0' : 0);
  // Without volumes there is nothing to map: the map question is skipped and neither array is
  // allocated, yet the record goes on to the note as usual.
  if (r->entry_count == 0) return 0;

  WinPutsAtAttr(win, 5, 3, "MAP OR CLINK CD ROMs? (M/C):", kLabelAttr);
  char map[2] = "M";
  if (read_field(win, 5, 33, map, "X", check_m_or_c, " Enter M or C  (ESC to abort)",
                 AttrDefault) == KEY_ESC) {
    return 1;
  }
  const auto n = static_cast<uint16_t>(r->entry_count);
  // Only one of the two arrays is allocated, with one element per volume, and map_type tells
  // which: 3 volumes and M give map_type 1 and three map_pair elements in pairs. The array must
  // exist before the dialog is called with the record.
  if (map[0] == 'M' || map[0] == 'm') {
    r->map_type = 1;
    r->pairs = static_cast<map_pair*>(alloc_or_die(n, sizeof(map_pair)));
    return server_volume_names_dialog(r);
  }
  r->map_type = 0;
  r->volumes = static_cast<vol_entry*>(alloc_or_die(n, sizeof(vol_entry)));
  return volume_names_dialog(r);
}

// Everything after the name; 0 when the record is complete.
int16_t ask_the_rest(app_record* r, int16_t win) {
  // The questions run in this order and the first one given up ends the whole entry; what was
  // filled in so far stays in the record for add_application to free.
  if (ask_volumes(r, win) != 0) return 1;
  if (ask_note(r, win) != 0) return 1;
  const int16_t dos = ask_dos_or_windows();
  if (dos == -1) return 1;
  if (dos == 1) {
    r->script_kind = 0;
    return edit_load_script(r);
  }
  r->script_kind = 1;
  return ask_path_and_options(r, win);
}

}  // namespace

// The record belongs to this function until insert_app puts it into the list. If any question is
// given up, the list and database_modified stay untouched and the record is freed at the end.
void add_application() {
  entry_mode = ENTRY_ADD;
  auto* r = static_cast<app_record*>(alloc_or_die(1, sizeof(app_record)));
  current_app = r;
  char title[48];
  std::snprintf(title, sizeof title, " %s - Add an Application ", database_display_name);
  const int16_t win = open_or_die(2, 0, 15, 53, title,
                                  WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_MARKERS | WIN_EXPLODE,
                                  0, 0, 0, "Unable to open add_application window.  Aborting");
  in_dialog = 1;

  bool inserted = false;
  // The rest is asked only once there is a name, because && stops at the first result that is not
  // 0.
  if (ask_new_name(r, win) == 0 && ask_the_rest(r, win) == 0) {
    insert_app(r);
    database_modified = 1;
    inserted = true;
  }

  // This window can still be open whether the entry was completed or not. The handle goes back to
  // 0, which stands for no window, so it is not closed a second time.
  if (vol_names_win != 0) {
    WinClose(vol_names_win);
    vol_names_win = 0;
  }
  WinClose(win);
  in_dialog = 0;
  // Cleared before the record may be freed, so current_app never points to released memory.
  current_app = nullptr;
  if (!inserted) free_app(r);
}

}  // namespace appadmin
