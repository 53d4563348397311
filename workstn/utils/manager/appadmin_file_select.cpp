// Select: another database becomes the current one. Merge: two database
// files become one list, which reaches a third name at the next save.
#include "database/app_list.h"
#include "database/db_loader.h"
#include "database/db_state.h"
#include "platform/crt.h"
#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_file.h"
#include "workstn/utils/manager/appadmin_options.h"

namespace appadmin {

namespace {

constexpr const char* kDatabaseHelp = " Type the Database name  (ESC to abort)";

// Reads the database at path into the list. A file that does not exist
// leaves the list as it is; the loader is not asked, since it would print
// its open failure over the screen.
void load_if_present(const char* path) {
  if (crt::exists(path)) load_database(path);
}

// The list becomes the current database's file again (empty when the
// file does not exist).
void reload_current() {
  empty_list();
  load_if_present(current_path);
}

}  // namespace

void select_database() {
  const int16_t w = open_or_die(10, 0, 18, 79, " Select Database ",
                                WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0, 1,
                                "Unable to open show change window.  Aborting");
  PutsAt(1, 1, "CURRENT DATABASE:", AttrDefault);
  PutsAt(2, 1, current_path, AttrDefault);
  PutsAt(4, 1, "CHANGE DATABASE TO:", AttrDefault);
  char name[kNameBufferSize];
  start_name_field(name, nullptr);
  add_name_field(w, 5, 1, name, kDatabaseHelp);
  const int16_t key = FormRead();
  cut_at_blank(name);
  // A name that begins with a blank is no name at all.
  if (key != KEY_ESC && name[0] != '\0' && save_if_modified()) {
    empty_list();
    set_current_path(name);
    load_if_present(current_path);
  }
  WinClose(w);
}

void merge_databases() {
  const int16_t w = open_or_die(10, 0, 22, 79, " Merge Databases ",
                                WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0, 1,
                                "Unable to open show merge window.  Aborting");
  // Saved before anything is asked: DATABASE 1 may be the current file.
  if (!save_if_modified()) {
    WinClose(w);
    return;
  }
  PutsAt(1, 1, "DATABASE 1:", AttrDefault);
  PutsAt(4, 1, "DATABASE 2:", AttrDefault);
  PutsAt(7, 1, "NEW DATABASE:", AttrDefault);
  char first[kNameBufferSize];
  char second[kNameBufferSize];
  char target[kNameBufferSize];
  start_name_field(first, current_path);
  start_name_field(second, nullptr);
  start_name_field(target, nullptr);
  // One form, so that the administrator moves between the three freely.
  add_name_field(w, 2, 1, first, kDatabaseHelp);
  add_name_field(w, 5, 1, second, kDatabaseHelp);
  add_name_field(w, 8, 1, target, kDatabaseHelp);
  const int16_t key = FormRead();
  cut_at_blank(first);
  cut_at_blank(second);
  cut_at_blank(target);
  if (key == KEY_ESC || first[0] == '\0' || second[0] == '\0' || target[0] == '\0' ||
      !database_present(first)) {
    WinClose(w);
    return;
  }

  // The list holds DATABASE 1 from here on; while the merge may still
  // stop, the current path names another file, so a stop puts the current
  // database back (no later save may write DATABASE 1's applications
  // over it).
  const bool other = !same_ignoring_case(first, current_path);
  if (other) {
    empty_list();
    load_database(first);
  }
  if (!database_present(second)) {
    if (other) reload_current();
    WinClose(w);
    return;
  }
  load_database(second);
  database_modified = 1;
  if (overwrite_allowed(target)) {
    // Nothing is written now: the merged list reaches the new name at the
    // next save.
    set_current_path(target);
  } else if (other) {
    reload_current();
  }
  WinClose(w);
}

}  // namespace appadmin
