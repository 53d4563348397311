// The menu bar of appadmin: a title line, a spacer and six operations.
#include "winkit/menus.h"
#include "workstn/utils/manager/appadmin_colours.h"
#include "workstn/utils/manager/appadmin_dialogs.h"

namespace appadmin {

namespace {

constexpr const char* kTitleLine = " Tavix CD-ROM Network  -  Application Manager ";

// LIST from the bar shows the list at column 0.
void list_from_bar() { list_applications(0); }

struct Item {
  const char* label;
  MenuItemFn function;
  const char* help;
  unsigned flags;
};

// The spacer is inactive, so FILE is where the highlight starts.
constexpr Item kItems[] = {
    {"  ", nullptr, "", ITEM_INACTIVE},
    {"FILE", menu_action<file_menu>, "              Database Management Tools",
     ITEM_PLAIN | ITEM_SUBMENU},
    {"ADD", menu_action<add_application>, "          Add an applicaton to the Database",
     ITEM_PLAIN},
    {"EDIT", menu_action<edit_applications>, "        Edit an existing Database application",
     ITEM_PLAIN},
    {"DELETE", menu_action<delete_applications>, "       Delete an application from the Database",
     ITEM_PLAIN},
    {"LIST", menu_action<list_from_bar>, "        List the applications in the Database",
     ITEM_PLAIN},
    {"QUIT", menu_action<quit_admin>, "        Quit the Application Manager Program", ITEM_PLAIN},
};

}  // namespace

MenuRecord* create_admin_menu(int colour) {
  const MenuColours c = bar_colours(colour);
  MenuRecord* bar = MenuCreate(0, 0, 80, kTitleLine, MENU_BAR | MENU_TITLE_CENTRE, c.normal,
                               c.highlighted, c.inactive, c.border, 0, "NO HELP");
  if (bar == nullptr) return nullptr;
  for (const Item& item : kItems) {
    if (MenuAddItem(bar, item.label, nullptr, 0, item.function, nullptr, item.help, nullptr,
                    item.flags) == nullptr) {
      return nullptr;
    }
  }
  return bar;
}

}  // namespace appadmin
