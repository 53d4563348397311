// Menu styles, menus made from a style, finding menus and items, and the
// menu program's styles and bar record.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"
#include "workstn/utils/manager/appmenu_menu_styles.h"

namespace {

using kit_test::RunKit;

// Runs each case inside RunKit, which gives it a fresh kit, and checks what the calls return
// together with the error left in KitErrno. Styles live in a list that define, find and delete
// walk by name. A menu made from a style takes its looks from it, and menus form a second list
// with the newest in front. The last test applies the same lookups to the styles and the bar
// record that the menu program creates.
TEST(MenuStyles, DefineFindDelete) {
  RunKit([] {
    const MenuStyle* builtin = MenuStyleFind("DEFAULT");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->flags, MENU_VERTICAL);
    EXPECT_EQ(builtin->width, -1);
    EXPECT_EQ(builtin->attr_normal, 0x1B);
    EXPECT_EQ(builtin->attr_highlighted, 0x71);
    EXPECT_EQ(builtin->attr_inactive, 0x13);
    EXPECT_EQ(builtin->attr_border, 0x09);

    // Only the built-in style: nothing to delete.
    EXPECT_EQ(MenuStyleDelete("DEFAULT"), -1);
    // This error means that no style has been added yet. Once WIDE exists, the same refused delete
    // of DEFAULT reports KIT_STYLE_NOT_FOUND instead, so callers see two codes for one refusal.
    EXPECT_EQ(KitErrno, KIT_NO_MENU_STYLES);

    EXPECT_EQ(MenuStyleDefine("WIDE", MENU_BAR, 60, 1, 2, 3, 4, 77), 0);
    // A name can be defined once, even when every value is the same as before. The built-in name
    // is taken as well.
    EXPECT_EQ(MenuStyleDefine("WIDE", MENU_BAR, 60, 1, 2, 3, 4, 77), -1);
    EXPECT_EQ(KitErrno, KIT_ALREADY_DEFINED);
    EXPECT_EQ(MenuStyleDefine("DEFAULT", MENU_BAR, 60, 1, 2, 3, 4, 77), -1);
    EXPECT_EQ(KitErrno, KIT_ALREADY_DEFINED);

    KitErrno = 0;
    EXPECT_EQ(MenuStyleFind("NARROW"), nullptr);
    EXPECT_EQ(KitErrno, KIT_STYLE_NOT_FOUND);
    // A style that can't be found yields no menu at all; the built-in style does not step in.
    EXPECT_EQ(MenuCreateStyled(0, 0, "t", nullptr, "NARROW"), nullptr);

    // Row, column, title and help context come from the call, the rest from the style: width 60,
    // the four attributes 1 to 4 and the extra value 77.
    MenuRecord* menu = MenuCreateStyled(3, 4, "styled", "ctx", "WIDE");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->check, MENU_CHECK);
    EXPECT_EQ(menu->row, 3);
    EXPECT_EQ(menu->col, 4);
    EXPECT_EQ(menu->width, 60);
    EXPECT_EQ(menu->flags, MENU_BAR);
    EXPECT_EQ(menu->attr_normal, 1);
    EXPECT_EQ(menu->attr_highlighted, 2);
    EXPECT_EQ(menu->attr_inactive, 3);
    EXPECT_EQ(menu->attr_border, 4);
    EXPECT_EQ(menu->extra, 77);
    EXPECT_STREQ(static_cast<const char*>(menu->help_context), "ctx");

    // The built-in style is never removed; others are.
    EXPECT_EQ(MenuStyleDelete("DEFAULT"), -1);
    EXPECT_EQ(KitErrno, KIT_STYLE_NOT_FOUND);
    EXPECT_EQ(MenuStyleDelete("NARROW"), -1);
    EXPECT_EQ(KitErrno, KIT_STYLE_NOT_FOUND);
    EXPECT_EQ(MenuStyleDelete("WIDE"), 0);
    EXPECT_EQ(MenuStyleFind("WIDE"), nullptr);
    EXPECT_NE(MenuStyleFind("DEFAULT"), nullptr);

    // A damaged style record stops the list.
    EXPECT_EQ(MenuStyleDefine("ONE", 2, -1, 1, 2, 3, 4, 0), 0);
    // This points at the record in the kit's own list, so clearing its check value below damages
    // the list itself. Defining TWO must look through that list for duplicates, meets the damaged
    // record and gives up.
    MenuStyle* one = MenuStyleFind("ONE");
    one->check = 0;
    EXPECT_EQ(MenuStyleDefine("TWO", 2, -1, 1, 2, 3, 4, 0), -1);
    EXPECT_EQ(KitErrno, KIT_NOT_A_MENU_STYLE);
    // The check value is put back so that the list is whole again before RunKit finishes.
    one->check = MENU_STYLE_CHECK;
  });
}

// Two separate RunKit calls are needed here: the first leaves a style behind on purpose, and the
// second proves that neither styles nor menus carry over from one run to the next.
TEST(MenuStyles, ResetLeavesOnlyTheBuiltInStyle) {
  RunKit([] { EXPECT_EQ(MenuStyleDefine("KEPT", 1, 80, 1, 2, 3, 4, 0), 0); });
  RunKit([] {
    EXPECT_EQ(MenuStyleFind("KEPT"), nullptr);
    EXPECT_EQ(winkit::menu_list, nullptr);
  });
}

TEST(MenuFind, ByTitleAndByLabel) {
  RunKit([] {
    MenuRecord* first = MenuCreate(0, 0, -1, "First", MENU_VERTICAL, 1, 2, 3, 4, 0, nullptr);
    MenuRecord* second = MenuCreate(0, 0, -1, "Second", MENU_VERTICAL, 1, 2, 3, 4, 0, nullptr);
    EXPECT_EQ(winkit::menu_list, second);  // newest first
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(MenuFind("First"), first);
    EXPECT_EQ(MenuFind("Second"), second);
    KitErrno = 0;
    EXPECT_EQ(MenuFind("Third"), nullptr);
    EXPECT_EQ(KitErrno, KIT_NOT_FOUND);

    MenuItem* a = MenuAddItem(first, "Alpha", "Alt-A", 0, nullptr, nullptr, nullptr, nullptr, 4);
    MenuItem* b =
        MenuAddItem(first, "Beta", nullptr, 0, nullptr, nullptr, nullptr, nullptr, ITEM_CHECK);
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(b->index, 2);
    EXPECT_EQ(first->item_count, 2);
    // The longest label is Alpha with 5 characters against 4 for Beta. Only Alpha has a key text,
    // Alt-A, also 5 long, and the null one of Beta does not disturb the maximum.
    EXPECT_EQ(first->longest_label, 5);
    EXPECT_EQ(first->longest_key_text, 5);
    // Adding one check item marks its own menu and leaves the other menu alone.
    EXPECT_EQ(first->has_check_items, 1);
    EXPECT_EQ(second->has_check_items, 0);
    EXPECT_EQ(MenuFindItem(first, "Beta"), b);
    // The search for Third already left KIT_NOT_FOUND here, so without this reset the check below
    // would pass even if MenuFindItem set no error.
    KitErrno = 0;
    EXPECT_EQ(MenuFindItem(first, "Gamma"), nullptr);
    EXPECT_EQ(KitErrno, KIT_NOT_FOUND);
    // The search stays within the menu it is given, although Alpha exists in the other one.
    EXPECT_EQ(MenuFindItem(second, "Alpha"), nullptr);
  });
}

TEST(AppmenuMenus, StylesAndTheBarRecord) {
  RunKit([] {
    ScreenInit(0);
    MenuRecord* bar = appmenu::create_menus();
    ASSERT_NE(bar, nullptr);
    const MenuStyle* horiz = MenuStyleFind("STDHORIZ");
    const MenuStyle* vert = MenuStyleFind("STDVERT");
    ASSERT_NE(horiz, nullptr);
    ASSERT_NE(vert, nullptr);
    EXPECT_EQ(horiz->flags, 33);
    EXPECT_EQ(horiz->width, 80);
    EXPECT_EQ(vert->flags, 34);
    EXPECT_EQ(vert->width, -1);
    EXPECT_EQ(bar->flags, 33);
    EXPECT_EQ(bar->width, 80);
    EXPECT_EQ(bar->row, 0);
    EXPECT_EQ(bar->col, 0);
    // The bar's colours are compared with the style's own values rather than with numbers, so a
    // change of colours in the style does not break this test.
    EXPECT_EQ(bar->attr_normal, horiz->attr_normal);
    EXPECT_EQ(bar->attr_border, horiz->attr_border);
    EXPECT_EQ(winkit::menu_list, bar);
    // The styles exist once: a second call is refused.
    EXPECT_EQ(appmenu::create_menus(), nullptr);
  });
}

}  // namespace
