// Quit: the database is written when it was changed, and the program ends.
#include <cstdio>
#include <cstring>

#include "database/app_list.h"
#include "database/db_state.h"
#include "platform/crt.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_options.h"

namespace appadmin {

namespace {

constexpr int kShownPath = 76;

// The database could not be written: says so, naming the file, and asks
// whether to quit all the same. True for Y; N (the answer offered) and Esc
// keep the program running with the list as it is.
bool quit_without_saving() {
  const int16_t w = open_or_die(9, 0, 15, 79, " Database Not Saved ",
                                WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0, 1,
                                "Unable to open save failure window.  Aborting");
  PutsAt(1, 1, "The database could not be written to the file", AttrDefault);
  // A path too long for the row shows its end, where the file name is.
  const size_t length = std::strlen(current_path);
  char shown[kShownPath + 1];
  if (length > kShownPath) {
    std::snprintf(shown, sizeof shown, "...%s", current_path + length - (kShownPath - 3));
  } else {
    std::snprintf(shown, sizeof shown, "%s", current_path);
  }
  PutsAt(2, 1, shown, AttrDefault);
  PutsAt(4, 1, "Quit without saving the changes? (N/Y):", AttrDefault);
  char answer[2] = "N";
  const int16_t key =
      read_field(w, 4, 41, answer, "X", check_n_or_y, " Enter N or Y  (ESC to abort)", AttrDefault);
  WinClose(w);
  return key != KEY_ESC && answer[0] == 'Y';
}

}  // namespace

void quit_admin() {
  int status = 0;
  if (database_modified != 0 && write_database(current_path) == -1) {
    if (!quit_without_saving()) return;
    // The changes are lost: a caller of the program can tell by the status.
    status = 1;
  }
  WinCloseAll(1);
  crt::exit(status);
}

}  // namespace appadmin
