// LIST: the names of the applications in a pick list that is only looked
// at (Enter and Esc both end it).
#include <cstdio>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

void list_applications(int16_t column) {
  const int16_t command = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 5,
                                      "Unable to open commandWin6.  Aborting");
  WinPutsAtAttr(command, 0, 0, " Up,Down arrow  Page Up,Down  Home  End  ESC          ",
                kKeyHelpAttr);
  char title[48];
  std::snprintf(title, sizeof title, " %s - List of Applications ", database_display_name);
  const int16_t list =
      open_or_die(2, column, 22, column + 43, title, WIN_BORDER | WIN_CURSOR | WIN_MARKERS,
                  app_count, 0, 3, "Unable to open list_applications window.  Aborting");
  in_dialog = 1;
  list_mode = 1;
  fill_application_rows();
  WinShow(list);
  pick_application(list, 0, 1);
  WinClose(list);
  list_mode = 0;
  in_dialog = 0;
  WinClose(command);
}

}  // namespace appadmin
