// The File pull-down and the dialog pieces its operations share.
#include "workstn/utils/manager/appadmin_file.h"

#include <cstdio>
#include <cstring>

#include "database/app_list.h"
#include "database/db_state.h"
#include "platform/crt.h"
#include "winkit/forms.h"
#include "winkit/keys.h"
#include "winkit/menus.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_fields.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

constexpr const char* kContinueFailure = "Unable to open continue window.  Aborting";

struct Item {
  const char* label;
  MenuItemFn function;
  const char* help;
};

// The menu shows the rows in this order. menu_action turns each plain operation into an item
// function that returns 0, which leads back to the menu.
constexpr Item kItems[] = {
    {"Select", menu_action<select_database>, "                Select a new database"},
    {"Merge", menu_action<merge_databases>, "                 Merge two databases"},
    {"Copy", menu_action<copy_database>, "                   Copy a database"},
    {"Export", menu_action<export_database>, "     Export database contents to a readable file"},
    {"Quit", menu_action<quit_admin>, "        Quit the Application Manager Program"},
};

// The one-letter Y/N answer of the continue window at row 2, col.
bool answer_yes(int16_t win, int col) {
  // The field starts as Y, so an answer left unchanged means yes. Esc means no, whatever letter
  // the field holds.
  char answer[2] = "Y";
  FieldAdd(nullptr, win, 2, col, answer, "X", check_n_or_y, " Enter N or Y  (ESC to abort)",
           nullptr, AttrDefault, AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
  const int16_t key = FormRead();
  return key != KEY_ESC && (answer[0] == 'Y' || answer[0] == 'y');
}

}  // namespace

void file_menu() {
  MenuRecord* menu = MenuCreate(2, 0, 14, " File ", MENU_VERTICAL | MENU_TITLE_CENTRE, 0x1B, 0x71,
                                0x13, 0x17, 0, "NO HELP");
  if (menu == nullptr) TerminalError("Unable to create the File menu.  Aborting");
  for (const Item& item : kItems) {
    // An item that cannot be added is treated like a menu that cannot be created, so the menu
    // never runs with some operations missing.
    if (MenuAddItem(menu, item.label, nullptr, 0, item.function, nullptr, item.help, nullptr,
                    ITEM_PLAIN) == nullptr) {
      TerminalError("Unable to create the File menu.  Aborting");
    }
  }
  MenuRun(menu);
}

void start_name_field(char (&buffer)[kNameBufferSize], const char* text) {
  // Clearing the whole buffer supplies the ending NUL wherever the text or the blanks stop. A path
  // of 20 characters gets 56 blanks and its NUL at index 76; one of 76 or more gets no blanks.
  std::memset(buffer, 0, sizeof buffer);
  size_t n = 0;
  if (text != nullptr) {
    n = std::strlen(text);
    // One byte is held back, so that a text cut to fit still ends in a NUL.
    if (n > sizeof buffer - 1) n = sizeof buffer - 1;
    std::memcpy(buffer, text, n);
  }
  while (n < static_cast<size_t>(kNameBlanks)) buffer[n++] = ' ';
}

void add_name_field(int16_t win, int row, int col, char (&buffer)[kNameBufferSize],
                    const char* help) {
  // Static, because the caller reads the form after this function has returned. For the same
  // reason the caller's buffer must stay alive until FormRead is done.
  static const char picture[kNameFieldWidth + 1] =
      "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
  FieldAdd(nullptr, win, row, col, buffer, picture, FieldNotBlank, help, nullptr, kEditedAttr,
           AttrDefault, -1, FIELD_TEXT, nullptr, nullptr, nullptr);
}

void cut_at_blank(char* text) {
  // This removes the padding of start_name_field. A name that begins with a blank becomes empty,
  // which export_database takes as giving up.
  if (char* blank = std::strchr(text, ' ')) *blank = '\0';
}

bool overwrite_allowed(const char* path) {
  // Only the spelling is compared with the current path, ignoring case. The current file written
  // another way, say without its directory, still brings up the question.
  if (!crt::exists(path) || same_ignoring_case(path, current_path)) return true;
  const int16_t w =
      open_or_die(14, 0, 19, 79, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0,
                  1, kContinueFailure);
  PutsAt(1, 1, path, AttrDefault);
  PutsAt(2, 1, "exists. It will be overwritten - continue?", AttrDefault);
  // The question takes columns 1 to 42, so column 44 puts the answer one blank behind it.
  const bool yes = answer_yes(w, 44);
  WinClose(w);
  return yes;
}

bool database_present(const char* path) {
  if (crt::exists(path)) return true;
  const int16_t w =
      open_or_die(14, 0, 19, 79, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0, 0,
                  1, kContinueFailure);
  // PutsAt is given no window, so the window has to be opened before these lines are written.
  PutsAt(1, 1, path, AttrDefault);
  PutsAt(2, 1, "does not exist - aborting - Hit a key.", AttrDefault);
  KeyGet();
  WinClose(w);
  return false;
}

void show_notice(const char* first, const char* second) {
  const int16_t w =
      open_or_die(13, 0, 19, 79, " Notice ", WIN_BORDER | WIN_SHOWN | WIN_CURSOR | WIN_CONTROL, 0,
                  0, 1, "Unable to open notice window.  Aborting");
  PutsAt(1, 1, first, AttrDefault);
  PutsAt(2, 1, second, AttrDefault);
  PutsAt(4, 1, "Hit a key.", AttrDefault);
  KeyGet();
  WinClose(w);
}

bool save_if_modified() {
  // The order of the tests matters: an unchanged list returns true without the file being written.
  // On false the notice has already been shown and dismissed, so a caller need only stop.
  if (database_modified == 0 || write_database(current_path) != -1) return true;
  show_notice("The database could not be written to the file", current_path);
  return false;
}

// Taking the head each time avoids reading next_app from a record already released. The loop ends
// because remove_app moves app_list on to the following record.
void empty_list() {
  while (app_list != nullptr) remove_app(app_list);
}

}  // namespace appadmin
