#include "workstn/utils/manager/appmenu_menu_styles.h"

#include "winkit/screen.h"

namespace appmenu {

namespace {

constexpr const char* kBarTitle = " Application Menu ";

// Both styles: bright cyan on blue items, black on white for the
// highlighted one, cyan on blue when inactive, bright white on blue frame.
constexpr int kNormal = ClrBack * ClrBlue + ClrCyan + ClrBright;
constexpr int kHighlighted = ClrBack * ClrWhite + ClrBlack;
constexpr int kInactive = ClrBack * ClrBlue + ClrCyan;
constexpr int kBorder = ClrBack * ClrBlue + ClrWhite + ClrBright;

}  // namespace

MenuRecord* create_menus() {
  if (MenuStyleDefine("STDHORIZ", MENU_BAR | MENU_TITLE_CENTRE, 80, kNormal, kHighlighted,
                      kInactive, kBorder, 0) != 0 ||
      MenuStyleDefine("STDVERT", MENU_VERTICAL | MENU_TITLE_CENTRE, -1, kNormal, kHighlighted,
                      kInactive, kBorder, 0) != 0) {
    return nullptr;
  }
  return MenuCreateStyled(0, 0, kBarTitle, nullptr, "STDHORIZ");
}

}  // namespace appmenu
