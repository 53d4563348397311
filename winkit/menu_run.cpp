// Running a menu: the highlight moves with the arrow keys (wrapping round
// past the ends), with hot keys and with first letters; Enter acts on the
// highlighted item; Esc leaves with 128.
#include <cctype>

#include "winkit/keys.h"
#include "winkit/menus.h"
#include "winkit/screen.h"
#include "winkit/status.h"
#include "winkit/window.h"

namespace winkit {

namespace {

// Runs a menu from opening its window to closing it. Each round of the loop in MenuRun sets the
// help context and status text for the current item, reads a key and turns it into a step, a jump,
// an action or the end. Act calls MenuRun again for a submenu, so menus nest by recursion. The
// hooks can stop the run, a key or an action by returning non-zero.
int16_t I16(int v) { return static_cast<int16_t>(v); }

// Null when nothing can be selected; the menu then runs without a highlight and Enter does
// nothing.
MenuItem* FirstSelectable(MenuRecord& menu) {
  for (MenuItem* item = menu.first; item != nullptr; item = item->next) {
    if (Selectable(*item)) return item;
  }
  return nullptr;
}

// The item after (or before) item, wrapping round the ends of the list.
MenuItem* Neighbour(MenuRecord& menu, MenuItem* item, bool forwards) {
  if (item == nullptr) return forwards ? menu.first : menu.last;
  MenuItem* next = forwards ? item->next : item->previous;
  if (next == nullptr) next = forwards ? menu.first : menu.last;
  return next;
}

void Highlight(MenuRecord& menu, MenuItem* item) {
  if (item == menu.current) return;
  MenuItem* old = menu.current;
  menu.current = item;
  menu.current_index = item != nullptr ? item->index : 0;
  if (old != nullptr) DrawMenuItem(menu, *old, false);
  if (item != nullptr) DrawMenuItem(menu, *item, true);
}

void Step(MenuRecord& menu, bool forwards) {
  MenuItem* item = menu.current;
  // The count limits the walk to one round of the list, even when no item is selectable.
  for (int16_t i = 0; i < menu.item_count; ++i) {
    item = Neighbour(menu, item, forwards);
    if (item == menu.current) break;
    if (Selectable(*item)) {
      Highlight(menu, item);
      return;
    }
  }
  KitErrno = KIT_ITEM_LIST_BROKEN;
}

int Lower(int c) { return std::tolower(static_cast<unsigned char>(c)); }

// The highlight goes to the next selectable item, from the one after the
// current round to the current, whose hot key is key, or failing that
// whose label begins with the key's letter.
void Jump(MenuRecord& menu, int16_t key) {
  // The hot keys of the whole list are tried before any label, so a hot key wins over a nearer
  // first letter. Starting after the current item lets repeated presses of a letter cycle through
  // the items that share it.
  for (int pass = 0; pass < 2; ++pass) {
    MenuItem* item = menu.current;
    for (int16_t i = 0; i < menu.item_count; ++i) {
      item = Neighbour(menu, item, true);
      if (!Selectable(*item)) continue;
      // The range test keeps extended keys out of Lower, whose cast would turn End (335) into 79,
      // the letter O.
      const bool match = pass == 0 ? item->hot_key != 0 && item->hot_key == key
                                   : key > 0 && key < 256 && item->label[0] != '\0' &&
                                         Lower(item->label[0]) == Lower(key);
      if (match) {
        Highlight(menu, item);
        return;
      }
    }
  }
}

// Enter on the current item: its function, or its submenu. True when the
// menu ends.
bool Act(MenuRecord& menu) {
  if (MenuHookBeforeAction != nullptr && MenuHookBeforeAction(&menu) != 0) return false;
  MenuItem& item = *menu.current;
  MenuRecord* submenu = (item.flags & ITEM_SUBMENU) != 0 && (item.flags & ITEM_CHECK) == 0
                            ? static_cast<MenuRecord*>(item.submenu)
                            : nullptr;
  const bool hide = (item.flags & ITEM_HIDE_MENU) != 0;
  int16_t result = 0;
  if (item.function != nullptr || submenu != nullptr) {
    if (hide) WinHide(menu.win);
    if (submenu != nullptr) submenu->parent = &menu;
    // An item's function takes precedence over its submenu. What MenuRun returns for a submenu is
    // tested below for the same bits as a function's result.
    result = item.function != nullptr ? item.function(&menu) : MenuRun(submenu);
    menu.last_function_result = result;
    if (submenu != nullptr) submenu->parent = nullptr;
  }
  // The function or submenu may have left another window current.
  WinSelect(menu.win);
  if (MenuHookAfterAction != nullptr && MenuHookAfterAction(&menu) != 0) return false;
  // MENU_RESULT_END ends the menu whatever the item's flags say, while ITEM_END gives way to
  // MENU_RESULT_STAY. An ITEM_END item with neither function nor submenu has result 0 and so ends
  // the menu.
  if ((result & MENU_RESULT_END) != 0 ||
      ((item.flags & ITEM_END) != 0 && (result & MENU_RESULT_STAY) == 0)) {
    return true;
  }
  if ((menu.flags & MENU_REDRAW) != 0 || (item.flags & ITEM_REDRAW) != 0 ||
      (result & MENU_RESULT_REDRAW) != 0) {
    DrawMenuItems(menu);
  } else {
    DrawMenuItem(menu, item, true);
  }
  if (hide) WinShow(menu.win);
  return false;
}

}  // namespace

}  // namespace winkit

using namespace winkit;

int16_t MenuRun(MenuRecord* menu) {
  KitErrno = 0;
  if (menu == nullptr || menu->check != MENU_CHECK) {
    KitErrno = KIT_NOT_A_MENU;
    return MENU_DAMAGED;
  }
  // The whole list is checked before a window is opened, so a damaged item leaves nothing to undo.
  for (const MenuItem* item = menu->first; item != nullptr; item = item->next) {
    if (item->check != MENU_ITEM_CHECK) {
      KitErrno = KIT_NOT_A_MENU_ITEM;
      return MENU_DAMAGED;
    }
  }
  menu->result = 0;
  menu->last_function_result = 0;
  menu->last_key = 0;
  if (MenuHookBeforeRun != nullptr && MenuHookBeforeRun(menu) != 0) return 0;

  MenuLayout layout{};
  if (!LayoutMenu(*menu, layout) || !OpenMenuWindow(*menu, layout)) return 0;
  // HelpContext gives the current context only in exchange for a new one, so null is set for a
  // moment and the old value put back.
  const void* outer_context = HelpContext(nullptr);
  HelpContext(outer_context);

  menu->current = FirstSelectable(*menu);
  menu->current_index = menu->current != nullptr ? menu->current->index : 0;
  DrawMenuItems(*menu);
  WinShow(menu->win);

  const bool bar = (menu->flags & MENU_BAR) != 0;
  const int16_t previous_key = bar ? KeyMenuLeft : KeyMenuUp;
  const int16_t next_key = bar ? KeyMenuRight : KeyMenuDown;
  int16_t result = 0;
  for (bool done = false; !done;) {
    const MenuItem* item = menu->current;
    const void* context = item != nullptr && item->help_context != nullptr ? item->help_context
                          : menu->help_context != nullptr                  ? menu->help_context
                                                                           : outer_context;
    HelpContext(context);
    if (status_window != 0) StatusText(item != nullptr ? item->help_text : nullptr, AttrDefault);

    // Non-zero starts the round again without reading a key, so a hook that never returns 0 keeps
    // the menu from ending.
    if (MenuHookBeforeKey != nullptr && MenuHookBeforeKey(menu) != 0) continue;
    const int16_t key = KeyGet();
    menu->last_key = key;
    if (MenuHookAfterKey != nullptr && MenuHookAfterKey(menu) != 0) continue;

    if (key == KeyAbort) {
      result = MENU_ESCAPED;
      done = true;
    } else if (key == previous_key || key == next_key) {
      Step(*menu, key == next_key);
    } else if (key == KEY_ENTER) {
      if (menu->current != nullptr && Act(*menu)) {
        result = MENU_DONE;
        done = true;
      }
    } else {
      Jump(*menu, key);
    }
  }
  WinClose(menu->win);
  // The record outlives its window, so its references to the closed window are cleared.
  menu->win = 0;
  menu->window = nullptr;
  HelpContext(outer_context);
  menu->result = I16(result);
  return result;
}
