// DELETE: applications chosen one per pass from the pick list and removed
// from the list once the administrator has confirmed it.
#include <cstdio>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

// The pick list of one pass; the chosen row, or -1. The window stays
// open (its handle in *list) while the confirmation is asked.
int16_t choose_for_delete(int16_t resume, int16_t* list) {
  char title[48];
  std::snprintf(title, sizeof title, "%s - Delete an Application", database_display_name);
  *list = open_or_die(2, 0, 22, 43, title, WIN_BORDER | WIN_CURSOR | WIN_MARKERS, app_count, 0, 1,
                      "Unable to open del_application window.  Aborting");
  fill_application_rows();
  WinShow(*list);
  return pick_application(*list, resume, 0);
}

// "will be deleted - OK?" for the application; true for Y.
bool confirm_delete(const app_record* a) {
  const int16_t w =
      open_or_die(14, 26, 19, 66, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0,
                  1, "Unable to open show delete window.  Aborting");
  // At most the 32 characters of a name field, so that a longer name from
  // a file stays on its row.
  char name[33];
  std::snprintf(name, sizeof name, "%s", a->name != nullptr ? a->name : "");
  PutsAt(1, 3, name, AttrDefault);
  PutsAt(2, 3, "will be deleted - OK?", AttrDefault);
  char answer[2] = "Y";
  FieldAdd(nullptr, w, 2, 26, answer, "X", check_n_or_y, " Enter N or Y  (ESC to abort)", nullptr,
           AttrDefault, AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
  const int16_t key = FormRead();
  WinClose(w);
  return key != KEY_ESC && (answer[0] == 'Y' || answer[0] == 'y');
}

}  // namespace

void delete_applications() {
  const int16_t command = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 2,
                                      "Unable to open commandWin2.  Aborting");
  WinPutsAtAttr(command, 0, 1, "Up,Down arrow  Page Up,Down  Home  End  ESC", kKeyHelpAttr);
  in_dialog = 1;
  list_mode = 1;
  int16_t resume = 0;
  for (;;) {
    int16_t list = 0;
    const int16_t row = choose_for_delete(resume, &list);
    resume = 1;
    if (row == -1 || app_list == nullptr) {
      WinClose(list);
      break;
    }
    app_record* chosen = app_at(row, app_list);
    if (chosen != nullptr && confirm_delete(chosen)) {
      remove_app(chosen);
      database_modified = 1;
    }
    WinClose(list);
  }
  in_dialog = 0;
  list_mode = 0;
  WinClose(command);
}

}  // namespace appadmin
