// The operations of appadmin's menus and the dialogs they are made of.
#pragma once

#include <cstdint>

#include "database/app_record.h"
#include "winkit/menus.h"

namespace appadmin {

// The menu bar with its seven items, in the colours of the display
// (colour != 0) or of a monochrome one. Null when it cannot be made.
MenuRecord* create_admin_menu(int colour);

// A menu item's function: runs the operation and goes back to the menu.
template <void (*Operation)()>
int16_t menu_action(MenuRecord* /*menu*/) {
  Operation();
  return 0;
}

// ADD: asks a new application field by field and inserts it.
void add_application();
// EDIT: one application per pass, chosen from the pick list, until Esc.
void edit_applications();
// DELETE, LIST (window at `column`) and the File menu.
void delete_applications();
void list_applications(int16_t column);
void file_menu();

// Writes the database when it was changed and ends the program with
// status 0. When the file cannot be written the administrator is told and
// may stay in the program (the function then returns) or quit without it.
void quit_admin();

// The steps of ADD and EDIT. Each gives 0 when done and 1 on Esc, except
// ask_dos_or_windows: 1 DOS, 0 Windows, -1 Esc.
int16_t ask_note(app_record* r, int16_t win);
int16_t ask_dos_or_windows();
int16_t ask_path_and_options(app_record* r, int16_t win);
// The load script in the editor, then "will be added" / "will be updated";
// 1 also when the answer is not Y.
int16_t edit_load_script(app_record* r);
// The volume dialogs: CD volumes (map type 0) and NetWare pairs.
int16_t volume_names_dialog(app_record* r);
int16_t server_volume_names_dialog(app_record* r);

// A deep copy of a: every text, entry, pair and kept record of its own;
// texts get at least the editor's buffer sizes. next_app is left null.
app_record* duplicate_app(const app_record* a);

// Turns a stored load script into the editor's text: TAB as up to four
// blanks, A0h and CR dropped, 8Dh followed by LF as a soft line end (8Ah,
// taking the place of a blank before it), then the end byte 1Ah. At most
// capacity - 2 characters are stored (the editor's limit); the rest is
// dropped. Returns the number stored; text needs capacity bytes.
int16_t load_script_text(const char* script, uint8_t* text, int capacity);

}  // namespace appadmin
