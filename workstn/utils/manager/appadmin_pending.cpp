// Operations of the menu bar that the Volumes window, DELETE, LIST and the
// File menu will provide. Until they are written each returns at once
// without touching anything: F1 and TAB give their key back unchanged, and
// the three menu items leave the list and the screen as they were.
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

int16_t toggle_volumes_window(int16_t key, KeyBinding* /*binding*/) { return key; }
int16_t switch_focus(int16_t key, KeyBinding* /*binding*/) { return key; }

void delete_applications() {}
void list_applications(int16_t /*column*/) {}
void file_menu() {}

}  // namespace appadmin
