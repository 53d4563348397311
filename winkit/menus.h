// Menus: a horizontal bar or a vertical list of items in a framed window.
// A menu is built once with MenuCreate (or MenuCreateStyled) and
// MenuAddItem and run with MenuRun; Enter calls the highlighted item's
// function, which may build and run another menu (a pull-down).
//
// The kit keeps the caller's texts (title, labels, key texts, help texts)
// by pointer and reads them whenever it draws, so a program may change a
// label and have it redrawn (item or menu flag MENU_REDRAW).
#pragma once

#include <cstdint>

#include "winkit/window.h"

inline constexpr uint16_t MENU_STYLE_CHECK = 209;
inline constexpr uint16_t MENU_CHECK = 619;
inline constexpr uint16_t MENU_ITEM_CHECK = 6809;

// Menu flags.
inline constexpr uint16_t MENU_BAR = 0x0001;       // items side by side; Left and Right move
inline constexpr uint16_t MENU_VERTICAL = 0x0002;  // one item per row; Up and Down move
inline constexpr uint16_t MENU_NO_BORDER = 0x0004;
inline constexpr uint16_t MENU_TITLE_LEFT = 0x0008;
inline constexpr uint16_t MENU_TITLE_RIGHT = 0x0010;
inline constexpr uint16_t MENU_TITLE_CENTRE = 0x0020;
inline constexpr uint16_t MENU_REDRAW = 0x0100;  // redraw all items after any item function

// Item flags.
inline constexpr uint16_t ITEM_INACTIVE = 0x0001;
inline constexpr uint16_t ITEM_SEPARATOR = 0x0002;
inline constexpr uint16_t ITEM_PLAIN = 0x0004;
inline constexpr uint16_t ITEM_SUBMENU = 0x0008;
inline constexpr uint16_t ITEM_END = 0x0010;  // the menu ends after the function
inline constexpr uint16_t ITEM_HIDDEN = 0x0020;
inline constexpr uint16_t ITEM_HIDE_MENU = 0x0040;  // menu window hidden while the item runs
inline constexpr uint16_t ITEM_REDRAW = 0x0100;
inline constexpr uint16_t ITEM_CHECK = 0x0200;  // check item: submenu points to its int16_t

// MenuRun results.
inline constexpr int16_t MENU_DONE = 0;
inline constexpr int16_t MENU_ESCAPED = 128;
inline constexpr int16_t MENU_DAMAGED = 2048;

// Bits of an item function's result.
inline constexpr int16_t MENU_RESULT_END = 0x0010;     // end the menu
inline constexpr int16_t MENU_RESULT_STAY = 0x0080;    // do not end it for ITEM_END
inline constexpr int16_t MENU_RESULT_REDRAW = 0x0100;  // redraw every item

struct MenuRecord;
struct MenuItem;
using MenuItemFn = int16_t (*)(MenuRecord* menu);
// Hooks: a non-zero result skips the run (before-run) or the rest of the
// pass of the menu loop (the others).
using MenuHookFn = int16_t (*)(MenuRecord* menu);

struct MenuStyle {
  MenuStyle* next;
  uint16_t check;
  char* name;
  uint16_t flags;
  int16_t width;
  int16_t attr_normal, attr_highlighted, attr_inactive, attr_border;
  int16_t extra;
};

struct MenuRecord {
  MenuRecord* next;
  MenuRecord* previous;
  MenuRecord* parent;  // the menu running this one as an item's submenu
  uint16_t check;
  const char* title;
  uint16_t flags;
  int16_t row, col, width;
  MenuItem* first;
  MenuItem* last;
  MenuItem* current;
  int16_t current_index;
  int16_t attr_normal, attr_highlighted, attr_inactive, attr_border;
  const void* help_context;
  int16_t item_count;
  int16_t longest_label, longest_key_text;
  int16_t has_check_items;
  int16_t inner_width;
  int16_t extra;
  WinRecord* window;
  int16_t win;
  int16_t result;
  int16_t last_function_result;
  int16_t last_key;
};

struct MenuItem {
  MenuItem* next;
  MenuItem* previous;
  uint16_t check;
  const char* label;
  const char* key_text;
  int16_t hot_key;
  MenuItemFn function;
  void* submenu;  // MenuRecord* (ITEM_SUBMENU), or int16_t* on/off (ITEM_CHECK)
  const void* help_context;
  const char* help_text;
  int16_t index;     // 1-based
  int16_t position;  // row x 256 + column of the label in a bar menu's window
  uint16_t flags;
};

// The kit's menu hooks (null unless a program sets them).
extern MenuHookFn MenuHookBeforeRun;
extern MenuHookFn MenuHookBeforeKey;
extern MenuHookFn MenuHookAfterKey;
extern MenuHookFn MenuHookBeforeAction;
extern MenuHookFn MenuHookAfterAction;

// Styles, in a list that starts with the built-in "DEFAULT".
int16_t MenuStyleDefine(const char* name, unsigned flags, int width, int attrNormal,
                        int attrHighlighted, int attrInactive, int attrBorder, int extra);
MenuStyle* MenuStyleFind(const char* name);
int16_t MenuStyleDelete(const char* name);

// The four attributes in this order: normal item, highlighted item,
// inactive item, border and title.
MenuRecord* MenuCreate(int row, int col, int width, const char* title, unsigned flags,
                       int attrNormal, int attrHighlighted, int attrInactive, int attrBorder,
                       int extra, const void* helpContext);
MenuRecord* MenuCreateStyled(int row, int col, const char* title, const void* helpContext,
                             const char* styleName);
MenuItem* MenuAddItem(MenuRecord* menu, const char* label, const char* keyText, int hotKey,
                      MenuItemFn function, void* submenu, const char* helpText,
                      const void* helpContext, unsigned flags);
MenuRecord* MenuFind(const char* title);
MenuItem* MenuFindItem(MenuRecord* menu, const char* label);
// Runs the menu until an item ends it (0), Esc (128) or a damaged record
// (2048); 0 with KitErrno 20 when a vertical menu would pass row 24.
int16_t MenuRun(MenuRecord* menu);

namespace winkit {

// The newest menu; the list runs through next.
extern MenuRecord* menu_list;
extern MenuStyle* menu_styles;

// Item that can take the highlight.
inline bool Selectable(const MenuItem& item) {
  return (item.flags & (ITEM_INACTIVE | ITEM_SEPARATOR | ITEM_HIDDEN)) == 0;
}

// Layout and drawing of a running menu (menu_draw.cpp).
struct MenuLayout {
  int top, left, bottom, right;  // the window on the screen
  int b;                         // 2 with a border, 0 without
};
// Works out the window of the menu and the bar positions of its items;
// false with KitErrno 20 when a vertical menu does not fit.
bool LayoutMenu(MenuRecord& menu, MenuLayout& layout);
// Opens the hidden window, draws frame, title and items; false when the
// window cannot be opened.
bool OpenMenuWindow(MenuRecord& menu, const MenuLayout& layout);
void DrawMenuItem(MenuRecord& menu, const MenuItem& item, bool highlighted);
void DrawMenuItems(MenuRecord& menu);

}  // namespace winkit
