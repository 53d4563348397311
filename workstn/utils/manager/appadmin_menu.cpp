// The menu bar of appadmin: a title line, a spacer and six operations.
#include "winkit/menus.h"
#include "workstn/utils/manager/appadmin_colours.h"
#include "workstn/utils/manager/appadmin_dialogs.h"

namespace appadmin {

namespace {

constexpr const char* kTitleLine = " Tavix CD-ROM Network  -  Application Manager ";

int16_t file_item(MenuRecord* /*menu*/) {
  file_menu();
  return 0;
}

int16_t add_item(MenuRecord* /*menu*/) {
  add_application();
  return 0;
}

int16_t edit_item(MenuRecord* /*menu*/) {
  edit_applications();
  return 0;
}

int16_t delete_item(MenuRecord* /*menu*/) {
  delete_applications();
  return 0;
}

int16_t list_item(MenuRecord* /*menu*/) {
  list_applications(0);
  return 0;
}

// Back in the menu when the database could not be saved and the
// administrator chose to stay.
int16_t quit_item(MenuRecord* /*menu*/) {
  quit_admin();
  return 0;
}

struct Item {
  const char* label;
  MenuItemFn function;
  const char* help;
  unsigned flags;
};

// The spacer is inactive, so FILE is where the highlight starts.
constexpr Item kItems[] = {
    {"  ", nullptr, "", ITEM_INACTIVE},
    {"FILE", file_item, "              Database Management Tools", ITEM_PLAIN | ITEM_SUBMENU},
    {"ADD", add_item, "          Add an applicaton to the Database", ITEM_PLAIN},
    {"EDIT", edit_item, "        Edit an existing Database application", ITEM_PLAIN},
    {"DELETE", delete_item, "       Delete an application from the Database", ITEM_PLAIN},
    {"LIST", list_item, "        List the applications in the Database", ITEM_PLAIN},
    {"QUIT", quit_item, "        Quit the Application Manager Program", ITEM_PLAIN},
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
