// Menu styles, menu and item records: creating, adding items, finding.
#include "winkit/menus.h"

#include <cstring>
#include <new>

#include "platform/program_state.h"
#include "winkit/screen.h"

// Keeps two lists, styles and menus, plus the chain of items that hangs from each menu. A style is
// a template: MenuCreateStyled looks one up and copies its values into a new menu, to which
// MenuAddItem then appends items. Records carry a check mark that the searches test before using a
// record, so a search stops or fails at a damaged one. Failures return null or -1 with KitErrno
// set; success leaves KitErrno untouched, so judge a call by its result.
MenuHookFn MenuHookBeforeRun = nullptr;
MenuHookFn MenuHookBeforeKey = nullptr;
MenuHookFn MenuHookAfterKey = nullptr;
MenuHookFn MenuHookBeforeAction = nullptr;
MenuHookFn MenuHookAfterAction = nullptr;

namespace winkit {

namespace {

int16_t I16(int v) { return static_cast<int16_t>(v); }

char default_style_name[] = "DEFAULT";

// The built-in style, always first in the list and never removed.
MenuStyle builtin_style{
    nullptr, MENU_STYLE_CHECK, default_style_name, MENU_VERTICAL, -1, 0x1B, 0x71, 0x13, 0x09, 0};

// Frees the items, then the menu, without unlinking it from menu_list; ResetMenus can do this
// because it drops the whole list. Submenu pointers are not followed: a submenu is in menu_list
// itself, and a check item points to the caller's int16_t.
void FreeMenu(MenuRecord* menu) {
  MenuItem* item = menu->first;
  while (item != nullptr && item->check == MENU_ITEM_CHECK) {
    MenuItem* next = item->next;
    item->check = 0;
    delete item;
    item = next;
  }
  menu->check = 0;
  delete menu;
}

void ResetMenus() {
  MenuRecord* menu = menu_list;
  while (menu != nullptr && menu->check == MENU_CHECK) {
    MenuRecord* next = menu->next;
    FreeMenu(menu);
    menu = next;
  }
  menu_list = nullptr;
  // Freeing starts after the built-in style, which is a static object whose name did not come from
  // new[].
  MenuStyle* style = builtin_style.next;
  while (style != nullptr) {
    MenuStyle* next = style->next;
    delete[] style->name;
    delete style;
    style = next;
  }
  builtin_style.next = nullptr;
  builtin_style.check = MENU_STYLE_CHECK;
  menu_styles = &builtin_style;
  MenuHookBeforeRun = nullptr;
  MenuHookBeforeKey = nullptr;
  MenuHookAfterKey = nullptr;
  MenuHookBeforeAction = nullptr;
  MenuHookAfterAction = nullptr;
}

const pc::ProgramStateReset joined{"winkit", ResetMenus};

int TextLength(const char* text) {
  return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

}  // namespace

MenuRecord* menu_list = nullptr;
MenuStyle* menu_styles = &builtin_style;

}  // namespace winkit

using namespace winkit;

int16_t MenuStyleDefine(const char* name, unsigned flags, int width, int attrNormal,
                        int attrHighlighted, int attrInactive, int attrBorder, int extra) {
  MenuStyle* tail = nullptr;
  // One walk does two jobs: it rejects a duplicate name and leaves tail at the last style. The
  // list starts with the built-in style, so tail is not null afterwards. A null name skips the
  // duplicate test.
  for (MenuStyle* s = menu_styles; s != nullptr; s = s->next) {
    if (s->check != MENU_STYLE_CHECK) {
      KitErrno = KIT_NOT_A_MENU_STYLE;
      return -1;
    }
    if (name != nullptr && std::strcmp(s->name, name) == 0) {
      KitErrno = KIT_ALREADY_DEFINED;
      return -1;
    }
    tail = s;
  }
  auto* style = new (std::nothrow) MenuStyle{};
  const size_t length = static_cast<size_t>(TextLength(name));
  char* copy = style != nullptr ? new (std::nothrow) char[length + 1] : nullptr;
  // Covers both allocations: copy is also null when style could not be allocated, and deleting a
  // null style does nothing.
  if (copy == nullptr) {
    delete style;
    KitErrno = KIT_OUT_OF_MEMORY;
    return -1;
  }
  if (length > 0) std::memcpy(copy, name, length);
  copy[length] = '\0';
  style->check = MENU_STYLE_CHECK;
  style->name = copy;
  style->flags = static_cast<uint16_t>(flags);
  style->width = I16(width);
  style->attr_normal = I16(attrNormal);
  style->attr_highlighted = I16(attrHighlighted);
  style->attr_inactive = I16(attrInactive);
  style->attr_border = I16(attrBorder);
  style->extra = I16(extra);
  // Linked only once it is filled in, and at the end, so that the built-in style keeps its place
  // at the head.
  tail->next = style;
  return 0;
}

MenuStyle* MenuStyleFind(const char* name) {
  for (MenuStyle* s = menu_styles; s != nullptr && s->check == MENU_STYLE_CHECK; s = s->next) {
    if (name != nullptr && std::strcmp(s->name, name) == 0) return s;
  }
  KitErrno = KIT_STYLE_NOT_FOUND;
  return nullptr;
}

int16_t MenuStyleDelete(const char* name) {
  // Only the built-in style is left. When others exist, asking to delete "DEFAULT" ends in
  // KIT_STYLE_NOT_FOUND instead.
  if (menu_styles->next == nullptr) {
    KitErrno = KIT_NO_MENU_STYLES;
    return -1;
  }
  // The built-in style stays: the search starts after it.
  MenuStyle* before = menu_styles;
  for (MenuStyle* s = before->next; s != nullptr && s->check == MENU_STYLE_CHECK;
       before = s, s = s->next) {
    if (name != nullptr && std::strcmp(s->name, name) == 0) {
      before->next = s->next;
      s->check = 0;
      delete[] s->name;
      delete s;
      return 0;
    }
  }
  KitErrno = KIT_STYLE_NOT_FOUND;
  return -1;
}

MenuRecord* MenuCreate(int row, int col, int width, const char* title, unsigned flags,
                       int attrNormal, int attrHighlighted, int attrInactive, int attrBorder,
                       int extra, const void* helpContext) {
  auto* menu = new (std::nothrow) MenuRecord{};
  if (menu == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return nullptr;
  }
  menu->check = MENU_CHECK;
  menu->title = title;
  menu->flags = static_cast<uint16_t>(flags);
  menu->row = I16(row);
  menu->col = I16(col);
  menu->width = I16(width);
  menu->attr_normal = I16(attrNormal);
  menu->attr_highlighted = I16(attrHighlighted);
  menu->attr_inactive = I16(attrInactive);
  menu->attr_border = I16(attrBorder);
  menu->extra = I16(extra);
  menu->help_context = helpContext;
  // New menus go in at the head, so when two share a title MenuFind returns the newer one.
  menu->next = menu_list;
  if (menu_list != nullptr) menu_list->previous = menu;
  menu_list = menu;
  return menu;
}

MenuRecord* MenuCreateStyled(int row, int col, const char* title, const void* helpContext,
                             const char* styleName) {
  const MenuStyle* style = MenuStyleFind(styleName);
  if (style == nullptr) return nullptr;
  // The values are copied, so deleting the style later does not affect the menu. With "DEFAULT"
  // the menu gets width -1, MENU_VERTICAL and the attributes 0x1B, 0x71, 0x13 and 0x09.
  return MenuCreate(row, col, style->width, title, style->flags, style->attr_normal,
                    style->attr_highlighted, style->attr_inactive, style->attr_border, style->extra,
                    helpContext);
}

MenuItem* MenuAddItem(MenuRecord* menu, const char* label, const char* keyText, int hotKey,
                      MenuItemFn function, void* submenu, const char* helpText,
                      const void* helpContext, unsigned flags) {
  // A null menu is accepted as an error, so a failed MenuCreate may be passed straight in;
  // KitErrno then changes from KIT_OUT_OF_MEMORY to KIT_NOT_A_MENU.
  if (menu == nullptr || menu->check != MENU_CHECK) {
    KitErrno = KIT_NOT_A_MENU;
    return nullptr;
  }
  auto* item = new (std::nothrow) MenuItem{};
  if (item == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return nullptr;
  }
  item->check = MENU_ITEM_CHECK;
  // Never left null, because MenuFindItem hands the label to strcmp without testing it.
  item->label = label != nullptr ? label : "";
  item->key_text = keyText;
  item->hot_key = I16(hotKey);
  item->function = function;
  item->submenu = submenu;
  item->help_text = helpText;
  item->help_context = helpContext;
  item->flags = static_cast<uint16_t>(flags);
  // Taken before item_count goes up: the first item sees a count of 0 and gets index 1.
  item->index = I16(menu->item_count + 1);
  item->previous = menu->last;
  if (menu->last == nullptr) {
    menu->first = item;
  } else {
    menu->last->next = item;
  }
  menu->last = item;
  ++menu->item_count;
  // Keeps running maxima as items arrive: labels of 4, 9 and 6 characters leave longest_label at
  // 9. Null texts count as length 0.
  if (TextLength(item->label) > menu->longest_label) menu->longest_label = I16(TextLength(label));
  if (TextLength(keyText) > menu->longest_key_text)
    menu->longest_key_text = I16(TextLength(keyText));
  if ((item->flags & ITEM_CHECK) != 0) menu->has_check_items = 1;
  return item;
}

MenuRecord* MenuFind(const char* title) {
  for (MenuRecord* m = menu_list; m != nullptr && m->check == MENU_CHECK; m = m->next) {
    if (title != nullptr && m->title != nullptr && std::strcmp(m->title, title) == 0) return m;
  }
  KitErrno = KIT_NOT_FOUND;
  return nullptr;
}

MenuItem* MenuFindItem(MenuRecord* menu, const char* label) {
  if (menu != nullptr && menu->check == MENU_CHECK) {
    for (MenuItem* i = menu->first; i != nullptr && i->check == MENU_ITEM_CHECK; i = i->next) {
      if (label != nullptr && std::strcmp(i->label, label) == 0) return i;
    }
  }
  KitErrno = KIT_NOT_FOUND;
  return nullptr;
}
