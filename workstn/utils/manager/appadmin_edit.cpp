// EDIT: applications chosen one by one from the pick list and changed
// field by field on a copy, which replaces the original when every step
// was completed.
#include <cstdio>
#include <cstdlib>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

constexpr int kNameWidth = 32;

// The pick list of applications. Returns the chosen row, or -1.
int16_t choose_application(int16_t resume) {
  const int16_t command = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 2,
                                      "Unable to open commandWin3.  Aborting");
  WinPutsAtAttr(command, 0, 1, "Up,Down arrow  Page Up,Down  Home  End  ESC", kKeyHelpAttr);
  char title[48];
  std::snprintf(title, sizeof title, " %s - Edit an Application ", database_display_name);
  const int16_t list =
      open_or_die(2, 0, 22, 43, title, WIN_BORDER | WIN_CURSOR | WIN_MARKERS, app_count, 0, 2,
                  "Unable to open edit_application window.  Aborting");
  list_mode = 1;
  fill_application_rows();
  WinShow(list);
  const int16_t row = pick_application(list, resume, 0);
  list_mode = 0;
  WinClose(command);
  WinClose(list);
  return row;
}

// The name field. A text that differs from the old name only in the case
// of its letters, or not at all, leaves the old name exactly as it was.
int16_t edit_name(app_record* r, int16_t win) {
  PutsAt(1, 3, "NAME:", kLabelAttr);
  char old_name[kNameWidth + 1];
  fill_field(old_name, kNameWidth, r->name);
  char field[kNameWidth + 1];
  fill_field(field, kNameWidth, r->name);
  if (read_field(win, 1, 9, field, kPicture32, FieldNotBlank,
                 " Type the Application name  (ESC to abort)", kPlacedAttr) == KEY_ESC) {
    return 1;
  }
  if (!same_ignoring_case(field, old_name)) {
    std::free(r->name);
    r->name = new_text(field, kNameWidth + 1);
  }
  return 0;
}

// One pass on the copy: 0 when every step was completed.
int16_t edit_pass(app_record* r, int16_t win) {
  if (edit_name(r, win) != 0) return 1;
  WinPutsAtAttr(win, 3, 3, "NUMBER OF VOLUMES:", kLabelAttr);
  char count[8];
  std::snprintf(count, sizeof count, "%d", r->entry_count);
  WinPutsAtAttr(win, 3, 22, count, kCountAttr);
  if (r->entry_count > 0) {
    if (r->map_type == 1 && server_volume_names_dialog(r) != 0) return 1;
    if (r->map_type == 0 && volume_names_dialog(r) != 0) return 1;
  }
  if (ask_note(r, win) != 0) return 1;
  if (r->script_kind == 1) return ask_path_and_options(r, win);
  return edit_load_script(r);
}

}  // namespace

void edit_applications() {
  in_dialog = 1;
  int16_t resume = 0;
  for (;;) {
    entry_mode = ENTRY_EDIT;
    const int16_t row = choose_application(resume);
    if (row == -1 || app_list == nullptr) break;
    resume = 1;
    app_record* chosen = app_at(row, app_list);
    app_record* copy = duplicate_app(chosen);

    char title[48];
    std::snprintf(title, sizeof title, " %s - Edit an Application ", database_display_name);
    const int16_t win =
        open_or_die(2, 0, 15, 53, title, WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_EXPLODE, 0, 0, 0,
                    "Unable to open edit_applications window.  Aborting");
    const int16_t result = edit_pass(copy, win);
    WinClose(win);
    if (result != 0) {
      free_app(copy);
      continue;
    }
    database_modified = 1;
    // Removed and inserted again, so that a renamed application moves to
    // its new place in name order.
    remove_app(chosen);
    insert_app(copy);
  }
  in_dialog = 0;
}

}  // namespace appadmin
