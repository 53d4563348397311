// Copy: the applications the administrator leaves marked go to another
// database file (the working list stays as it was), or, copied to the
// current name, are all that remains of the current database.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_file.h"
#include "workstn/utils/manager/appadmin_options.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

// The name to copy to, asked in the Copy window and checked against an
// existing file. False on Esc, on no name, or when overwriting was
// refused.
bool ask_copy_name(char (&name)[kNameBufferSize]) {
  const int16_t w = open_or_die(10, 0, 18, 79, " Copy Database ",
                                WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0, 1,
                                "Unable to open show change window.  Aborting");
  PutsAt(1, 1, "CURRENT DATABASE:", AttrDefault);
  PutsAt(2, 1, current_path, AttrDefault);
  PutsAt(4, 1, "NEW DATABASE NAME:", AttrDefault);
  start_name_field(name, nullptr);
  add_name_field(w, 5, 1, name, " Type the Database name  (ESC to abort)");
  const int16_t key = FormRead();
  cut_at_blank(name);
  const bool go_on = key != KEY_ESC && name[0] != '\0' && overwrite_allowed(name);
  WinClose(w);
  return go_on;
}

// Removes the applications whose mark is blank (marks[i] != 0 for the
// record at row i).
void remove_deselected(const int16_t* marks) {
  int16_t row = 0;
  app_record* a = app_list;
  while (a != nullptr) {
    app_record* next = a->next_app;
    if (marks[row] != 0) remove_app(a);
    a = next;
    ++row;
  }
}

// A complete copy of the list, record by record in list order.
app_record* duplicate_list() {
  app_record* head = nullptr;
  app_record** tail = &head;
  for (const app_record* a = app_list; a != nullptr; a = a->next_app) {
    app_record* copy = duplicate_app(a);
    *tail = copy;
    tail = &copy->next_app;
  }
  return head;
}

// The marked applications to a file of another name. The working list is
// duplicated first; the list is reduced to the marked ones, shown, written
// and released, and the duplicate becomes the list again.
void copy_to_other_file(const char* name, const int16_t* marks) {
  char saved_path[kPathLength + 1];
  char saved_display[sizeof database_display_name];
  std::memcpy(saved_path, current_path, sizeof saved_path);
  std::memcpy(saved_display, database_display_name, sizeof saved_display);
  const int16_t saved_count = app_count;
  app_record* working = duplicate_list();

  derive_display_name(name, database_display_name);
  remove_deselected(marks);
  list_applications(30);
  if (write_database(name) == -1)
    show_notice("The database could not be written to the file", name);
  empty_list();

  std::memcpy(current_path, saved_path, sizeof saved_path);
  std::memcpy(database_display_name, saved_display, sizeof saved_display);
  app_list = working;
  app_count = saved_count;
}

}  // namespace

void copy_database() {
  char name[kNameBufferSize];
  if (!ask_copy_name(name)) return;
  const bool same_file = same_ignoring_case(name, current_path);
  if (same_file) {
    database_modified = 1;
  } else {
    // A failure has been reported; the copy itself can still be made.
    save_if_modified();
  }

  const int16_t command = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 5,
                                      "Unable to open commandWin8.  Aborting");
  WinPutsAtAttr(command, 0, 0, "  Space Bar to deselect   Enter to copy   ESC to abort ",
                kKeyHelpAttr);
  char title[48];
  std::snprintf(title, sizeof title, " %s - List of Applications ", database_display_name);
  const int16_t list = open_or_die(2, 0, 22, 43, title, WIN_BORDER | WIN_CURSOR, app_count, 0, 3,
                                   "Unable to open list_applications window.  Aborting");
  in_dialog = 1;
  list_mode = 1;
  multi_select_mode = 1;
  fill_application_rows();
  WinShow(list);
  const int16_t result = pick_application(list, 0, 1);
  multi_select_mode = 0;
  int16_t* marks = pick_marks;
  pick_marks = nullptr;

  if (result == 4) {
    if (same_file) {
      remove_deselected(marks);
      list_applications(30);
    } else {
      copy_to_other_file(name, marks);
    }
  }
  std::free(marks);
  WinClose(list);
  WinClose(command);
  list_mode = 0;
  in_dialog = 0;
}

}  // namespace appadmin
