// Menus: the layout of bar and vertical menus, the highlight and its
// moves, hot keys and first letters, Enter with item functions and
// submenus, results, the status-line help and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RunKit;
using kit_test::Screen;

// Drives menus with scripted keys and checks what they draw, which item functions run and what
// MenuRun returns. RunKit feeds the key string to the code inside it, while a key filter or an
// item function stores the screen in this shared list. Item functions add their names to a second
// list. Both lists outlive a single run, so a test that reads one clears it first. The builders
// below make the bar and the File menu that many of the tests share.
std::vector<Screen> seen;

// Row 24 of the status line: text, then blanks to column 53.
std::string StatusRow(const char* text) {
  // Columns 0 to 53 are 54 cells, so a text of 7 characters gets 47 blanks. The text must not be
  // longer than 54 characters, because the subtraction is unsigned and would wrap to a huge count.
  return std::string(text) + std::string(54 - std::strlen(text), ' ');
}
// Names of the item functions in the order they ran, so a test can tell a mere move of the
// highlight from a run.
std::vector<std::string> ran;

// The filter sees a key before the menu acts on it, so each stored screen shows the effect of the
// keys before it, not of the key itself. The key is returned unchanged and still does its work.
int16_t Snapshot(int16_t key) {
  seen.push_back(CaptureScreen());
  return key;
}

constexpr char kTitle[] = " Application Manager ";
constexpr char kNoHelp[] = "NO HELP";
constexpr char kFileHelp[] = "              Database Management Tools";
constexpr char kDeleteHelp[] = "       Delete an application from the Database";

// Declared early because MakeBar needs its address, while its body needs MakeFileMenu, which comes
// later.
int16_t RunFile(MenuRecord*);
int16_t RunAdd(MenuRecord*) {
  ran.emplace_back("ADD");
  return 0;
}
// This result ends the bar after the function returns. The other functions of the bar's own items
// that return 0 leave it open for the next key.
int16_t RunEdit(MenuRecord*) {
  ran.emplace_back("EDIT");
  return MENU_RESULT_END;
}
int16_t RunDelete(MenuRecord*) {
  ran.emplace_back("DELETE");
  return 0;
}
int16_t RunList(MenuRecord*) {
  ran.emplace_back("LIST");
  return 0;
}
int16_t RunQuit(MenuRecord*) {
  ran.emplace_back("QUIT");
  return 0;
}
// Stores the screen from inside the item function, while the File menu and the bar below it are
// both still drawn.
int16_t RunMerge(MenuRecord*) {
  ran.emplace_back("Merge");
  seen.push_back(CaptureScreen());
  return 0;
}
// While an item function runs, the menu's current item is the one being run, so one function can
// serve many items and record each label.
int16_t RunOther(MenuRecord* menu) {
  ran.emplace_back(menu->current->label);
  return 0;
}

// The admin program's bar: width 80, bordered, centred title.
MenuRecord* MakeBar() {
  MenuRecord* bar = MenuCreate(0, 0, 80, kTitle, MENU_BAR | MENU_TITLE_CENTRE, 0x1B, 0x71, 0x13,
                               0x17, 0, kNoHelp);
  // The first item is inactive, so the highlight has to start on FILE, and moves that wrap round
  // must pass over this one.
  MenuAddItem(bar, "  ", nullptr, 0, nullptr, nullptr, "", nullptr, ITEM_INACTIVE);
  MenuAddItem(bar, "FILE", nullptr, 0, RunFile, nullptr, kFileHelp, nullptr,
              ITEM_SUBMENU | ITEM_PLAIN);
  MenuAddItem(bar, "ADD", nullptr, 0, RunAdd, nullptr,
              "          Add an applicaton to the Database", nullptr, ITEM_PLAIN);
  MenuAddItem(bar, "EDIT", nullptr, 0, RunEdit, nullptr,
              "        Edit an existing Database application", nullptr, ITEM_PLAIN);
  MenuAddItem(bar, "DELETE", nullptr, 0, RunDelete, nullptr, kDeleteHelp, nullptr, ITEM_PLAIN);
  MenuAddItem(bar, "LIST", nullptr, 0, RunList, nullptr,
              "        List the applications in the Database", nullptr, ITEM_PLAIN);
  MenuAddItem(bar, "QUIT", nullptr, 0, RunQuit, nullptr,
              "        Quit the Application Manager Program", nullptr, ITEM_PLAIN);
  return bar;
}

MenuRecord* MakeFileMenu() {
  // Width 14 from column 0 gives columns 0 to 13 with 12 inside the frame. Five items and two
  // borders fill rows 2 to 8, so the top border covers the bar's bottom border on row 2.
  MenuRecord* file = MenuCreate(2, 0, 14, " File ", MENU_VERTICAL | MENU_TITLE_CENTRE, 0x1B, 0x71,
                                0x13, 0x17, 0, kNoHelp);
  for (const char* label : {"Select", "Merge", "Copy", "Export", "Quit"}) {
    MenuAddItem(file, label, nullptr, 0, std::strcmp(label, "Merge") == 0 ? RunMerge : RunOther,
                nullptr, "help", nullptr, ITEM_PLAIN);
  }
  return file;
}

// The submenu is simply a second MenuRun inside the item function. Its result goes back to the
// bar, and the result of an Esc in the File menu does not end the bar, so a second Esc is needed
// to leave.
int16_t RunFile(MenuRecord*) {
  ran.emplace_back("FILE");
  return MenuRun(MakeFileMenu());
}

void StartScreen() {
  // The screen must exist before a window can be opened on it. The window set as status window in
  // the next line is where the menus write their help texts.
  ScreenInit(0);
  SetStatusWindow(WinOpenAuto(24, 0, 24, 53, "status", WIN_SHOWN, 1, 0));
}

TEST(BarMenu, AdminBarLayout) {
  seen.clear();
  ran.clear();
  std::vector<int> positions;
  int16_t result = -1;
  RunKit(
      [&] {
        StartScreen();
        MenuRecord* bar = MakeBar();
        KeySetFilter(Snapshot);
        result = MenuRun(bar);
        // The positions are read after the run but still inside RunKit, while the menu records
        // exist.
        for (MenuItem* i = bar->first; i != nullptr; i = i->next) positions.push_back(i->position);
      },
      "{Esc}");
  EXPECT_EQ(result, MENU_ESCAPED);
  EXPECT_TRUE(ran.empty());
  // One key was read, so there is one stored screen, taken when Esc arrived and the bar was fully
  // drawn.
  ASSERT_EQ(seen.size(), 1u);
  const Screen& s = seen[0];
  // Each column is the previous one plus the label's length and two blanks: FILE at 5 takes 4 and
  // 2, so ADD starts at 11, and DELETE at 22 takes 6 and 2, so LIST starts at 30.
  const std::vector<int> columns = {1, 5, 11, 16, 22, 30, 36};
  ASSERT_EQ(positions.size(), columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    // A position packs the row into the high byte and the column into the low byte. The labels are
    // on row 1, so FILE at column 5 has 256 + 5 = 261.
    EXPECT_EQ(positions[i], 256 + columns[i]) << "item " << i;
  }
  EXPECT_EQ(s.Text(1, 0, 41),
            "│  "
            "  FILE  ADD  EDIT  DELETE  LIST  QUIT  ")
      << s;
  EXPECT_EQ(s.Text(1, 79, 79), "│") << s;
  EXPECT_EQ(s.Text(2, 0, 2), "└──") << s;
  // The title is centred in the top border, in the border attribute.
  const int title_col = (80 - static_cast<int>(std::strlen(kTitle)) - 2) / 2 + 1;
  // The title has 21 characters, so the column is (80 - 21 - 2) / 2 + 1 = 29, with the half
  // dropped, and the text ends at column 49.
  EXPECT_EQ(s.Text(0, title_col, title_col + 20), kTitle) << s;
  EXPECT_EQ(s.Text(0, 0, 0), "┌") << s;
  EXPECT_EQ(s.Attrs(0, title_col, title_col), "17") << s;
  // FILE is highlighted first: the two-blank label is inactive.
  EXPECT_EQ(s.Attrs(1, 1, 2), "13 13") << s;
  EXPECT_EQ(s.Attrs(1, 5, 8), "71 71 71 71") << s;
  EXPECT_EQ(s.Attrs(1, 9, 9), "1B") << s;
  EXPECT_EQ(s.Attrs(1, 11, 11), "1B") << s;
  EXPECT_EQ(s.Text(24, 0, 53), StatusRow(kFileHelp)) << s;
}

TEST(BarMenu, SeparatorJoinsTheFrameAndTheWidthFollowsTheLabels) {
  seen.clear();
  ran.clear();
  RunKit(
      [] {
        ScreenInit(0);
        MenuRecord* bar =
            MenuCreate(3, 10, -1, nullptr, MENU_BAR, 0x1B, 0x71, 0x13, 0x17, 0, nullptr);
        MenuAddItem(bar, "A", nullptr, 0, RunOther, nullptr, nullptr, nullptr, ITEM_PLAIN);
        MenuAddItem(bar, "", nullptr, 0, nullptr, nullptr, nullptr, nullptr, ITEM_SEPARATOR);
        MenuAddItem(bar, "B", nullptr, 0, RunOther, nullptr, nullptr, nullptr, ITEM_PLAIN);
        KeySetFilter(Snapshot);
        MenuRun(bar);
      },
      // Right passes over the separator.
      "{Right}{Enter}{Esc}");
  EXPECT_EQ(ran, (std::vector<std::string>{"B"}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].Block(3, 10, 5, 18),
            "┌───┬───┐\n"
            "│A  │  B│\n"
            "└───┴───┘")
      << seen[0];
}

TEST(BarMenu, MovesLettersAndResults) {
  struct Case {
    const char* keys;
    int16_t result;
    std::vector<std::string> ran;
  };
  // The cases end with Esc or with an item that ends the menu, so each run uses up its keys. In
  // the case with two l keys, the first moves to LIST and the second searches on from the next
  // item, wraps round and lands on LIST again, so it runs once.
  const Case cases[] = {
      // "d" moves to DELETE without running it; Enter then runs it.
      {"d{Esc}", MENU_ESCAPED, {}},
      {"d{Enter}{Esc}", MENU_ESCAPED, {"DELETE"}},
      {"D{Enter}{Esc}", MENU_ESCAPED, {"DELETE"}},
      // Left on FILE wraps to QUIT, past the inactive label; Right wraps
      // back.
      {"{Left}{Enter}{Esc}", MENU_ESCAPED, {"QUIT"}},
      {"{Left}{Right}{Right}{Enter}{Esc}", MENU_ESCAPED, {"ADD"}},
      // Up and Down do not move a bar; unknown letters do nothing.
      {"{Down}{Up}z{Right}{Enter}{Esc}", MENU_ESCAPED, {"ADD"}},
      // Letters search from the item after the current one.
      {"ll{Enter}{Esc}", MENU_ESCAPED, {"LIST"}},
      // A result with bit 10h ends the menu with 0.
      {"e{Enter}", MENU_DONE, {"EDIT"}},
      {"a{Enter}l{Enter}{Esc}", MENU_ESCAPED, {"ADD", "LIST"}},
  };
  for (const Case& c : cases) {
    ran.clear();
    int16_t result = -1;
    RunKit(
        [&] {
          StartScreen();
          // The bar is built anew for each case, since menus do not survive from one RunKit to the
          // next.
          result = MenuRun(MakeBar());
        },
        c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ran, c.ran);
  }
}

TEST(BarMenu, StatusLineFollowsTheHighlightAndEveryRunStartsOnTheFirstItem) {
  seen.clear();
  ran.clear();
  RunKit(
      [&] {
        StartScreen();
        MenuRecord* bar = MakeBar();
        KeySetFilter(Snapshot);
        MenuRun(bar);
        MenuRun(bar);
      },
      "d{Esc}{Esc}");
  // The keys are d, Esc and Esc, and both runs take them from the same string. Screen 1 is taken
  // when the first Esc arrives, after d moved to DELETE at column 22; screen 2 belongs to the
  // second run.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].Text(24, 0, 53), StatusRow(kDeleteHelp)) << seen[1];
  EXPECT_EQ(seen[1].Attrs(1, 22, 22), "71") << seen[1];
  // The second run highlights FILE again.
  EXPECT_EQ(seen[2].Attrs(1, 5, 5), "71") << seen[2];
  EXPECT_EQ(seen[2].Attrs(1, 22, 22), "1B") << seen[2];
  EXPECT_EQ(seen[2].Text(24, 0, 53), StatusRow(kFileHelp)) << seen[2];
}

TEST(VerticalMenu, PullDownUnderTheBar) {
  seen.clear();
  ran.clear();
  int16_t result = -1;
  const Screen after = RunKit(
      [&] {
        StartScreen();
        result = MenuRun(MakeBar());
      },
      // FILE, Down to Merge, run it, Esc out of the File menu, Esc out of the
      // bar.
      "{Enter}{Down}{Enter}{Esc}{Esc}");
  EXPECT_EQ(result, MENU_ESCAPED);
  EXPECT_EQ(ran, (std::vector<std::string>{"FILE", "Merge"}));
  // No key filter is set here, so the one screen comes from RunMerge.
  ASSERT_EQ(seen.size(), 1u);
  const Screen& s = seen[0];
  // Rows 2-8, columns 0-13, over the bar's bottom border.
  EXPECT_EQ(s.Text(2, 0, 13), "┌─── File ───┐") << s;
  EXPECT_EQ(s.Text(3, 0, 13), "│Select      │") << s;
  EXPECT_EQ(s.Text(4, 0, 13), "│Merge       │") << s;
  EXPECT_EQ(s.Text(7, 0, 13), "│Quit        │") << s;
  EXPECT_EQ(s.Text(8, 0, 13), "└────────────┘") << s;
  EXPECT_EQ(s.Text(2, 14, 16), "───") << s;  // the bar's border goes on beside it
  // The highlight covers the whole inner row.
  EXPECT_EQ(s.Attrs(4, 1, 12), "71 71 71 71 71 71 71 71 71 71 71 71") << s;
  EXPECT_EQ(s.Attrs(3, 1, 1), "1B") << s;
  EXPECT_EQ(s.Attrs(2, 0, 0), "17") << s;
  // Both menus are gone afterwards.
  EXPECT_EQ(after.Text(1, 5, 8), "    ") << after;
  EXPECT_EQ(after.Text(3, 1, 6), "      ") << after;
}

TEST(VerticalMenu, TooTallIsRefusedAndWideMenusMoveLeft) {
  struct Case {
    int row, col, items, label_length;
    bool runs;
    int left, right;  // the window's columns when it runs
  };
  // A menu needs row + items + 2 to be at most 25: 1 + 22 + 2 just fits, 3 + 21 + 2 does not. A
  // label of 19 gives a window 21 columns wide, which at column 59 ends exactly at 79. At column
  // 70 it would end at 90, and it then opens at column 10, not at the nearest column that would
  // fit.
  const Case cases[] = {
      {1, 0, 23, 5, false, 0, 0},  // 1 + 23 + 2 = 26
      {1, 0, 22, 5, true, 0, 6},    {3, 0, 21, 5, false, 0, 0},
      {0, 70, 3, 19, true, 10, 30},  // inner width 20 at column 70
      {0, 50, 3, 19, true, 50, 70}, {0, 59, 3, 19, true, 59, 79},
  };
  for (const Case& c : cases) {
    seen.clear();
    int16_t result = -1;
    int16_t error = -1;
    const std::string label(static_cast<size_t>(c.label_length), 'm');
    Screen before;
    RunKit(
        [&] {
          ScreenInit(0);
          MenuRecord* menu = MenuCreate(c.row, c.col, -1, nullptr, MENU_VERTICAL, 0x1B, 0x71, 0x13,
                                        0x17, 0, nullptr);
          for (int i = 0; i < c.items; ++i) {
            MenuAddItem(menu, label.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                        ITEM_PLAIN);
          }
          before = CaptureScreen();
          KeySetFilter(Snapshot);
          result = MenuRun(menu);
          // The error is saved at once, inside the run, before another kit call can change it.
          error = KitErrno;
        },
        c.runs ? "{Esc}" : "");
    SCOPED_TRACE(testing::Message()
                 << "row " << c.row << ", column " << c.col << ", " << c.items << " items");
    if (!c.runs) {
      EXPECT_EQ(result, 0);
      // A menu that is too big gives 0, the same result that a refusing hook gives, so KitErrno is
      // what tells the cause. The empty list shows that no key was read.
      EXPECT_EQ(error, KIT_MENU_TOO_BIG);
      EXPECT_TRUE(seen.empty());
      continue;
    }
    EXPECT_EQ(result, MENU_ESCAPED);
    ASSERT_EQ(seen.size(), 1u);
    const Screen& s = seen[0];
    // The top border is on the menu's own row and the items follow it, so 22 items from row 1 put
    // the bottom border on row 24, the last one.
    const int bottom = c.row + c.items + 1;
    EXPECT_EQ(s.Text(c.row, c.left, c.left), "┌") << s;
    EXPECT_EQ(s.Text(c.row, c.right, c.right), "┐") << s;
    EXPECT_EQ(s.Text(bottom, c.right, c.right), "┘") << s;
    if (c.left > 0) {
      EXPECT_EQ(s.Text(c.row, c.left - 1, c.left - 1), " ") << s;
    }
    EXPECT_EQ(s.Text(c.row + 1, c.left + 1, c.left + c.label_length), label) << s;
  }
}

// Check items are given the addresses of these two. A value other than 0 draws the mark in front
// of the label, so Bold shows it and Italic does not.
int16_t bold = 1;
int16_t italic = 0;

TEST(VerticalMenu, SeparatorsCheckItemsKeyTextsAndHiddenItems) {
  seen.clear();
  ran.clear();
  RunKit(
      [&] {
        ScreenInit(0);
        MenuRecord* menu =
            MenuCreate(1, 2, -1, nullptr, MENU_VERTICAL, 0x1B, 0x71, 0x13, 0x17, 0, nullptr);
        MenuAddItem(menu, "Open", "F3", 0, RunOther, nullptr, nullptr, nullptr, ITEM_PLAIN);
        MenuAddItem(menu, "", nullptr, 0, nullptr, nullptr, nullptr, nullptr, ITEM_SEPARATOR);
        MenuAddItem(menu, "Bold", nullptr, 0, RunOther, &bold, nullptr, nullptr, ITEM_CHECK);
        MenuAddItem(menu, "Hidden", nullptr, 0, RunOther, nullptr, nullptr, nullptr, ITEM_HIDDEN);
        MenuAddItem(menu, "Italic", nullptr, KEY_F10, RunOther, &italic, nullptr, nullptr,
                    ITEM_CHECK);
        KeySetFilter(Snapshot);
        MenuRun(menu);
      },
      // Down skips the separator and the hidden item and wraps round; F10
      // is Italic's hot key; "o" finds Open by its letter.
      "{Down}{Enter}{Down}{Enter}{Down}{Enter}{Up}{Up}{Enter}{F10}{Enter}o{Enter}{Esc}");
  // F10 and o only move the highlight; each run in this list needed its own Enter. The two Up keys
  // go from Open round to Italic and then, past the hidden item, to Bold.
  EXPECT_EQ(ran, (std::vector<std::string>{"Bold", "Italic", "Open", "Bold", "Italic", "Open"}));
  ASSERT_FALSE(seen.empty());
  const Screen& s = seen[0];
  // A hidden item keeps its row, which stays blank. The inner width of 10 is one column for the
  // mark, 6 for the longest label, one blank and 2 for F3; the mark column is there for items
  // without a check too.
  EXPECT_EQ(s.Block(1, 2, 7, 13),
            "┌──────────┐\n"
            "│ Open   F3│\n"
            "├──────────┤\n"
            "│»Bold     │\n"
            "│          │\n"
            "│ Italic   │\n"
            "└──────────┘")
      << s;
}

// The menu shows this buffer's new text after a redraw, so the item function can change the label
// in place. Both texts have 6 characters, which fits the 8 bytes and keeps the menu's width.
char label_text[8] = "Before";
int16_t Relabel(MenuRecord*) {
  std::strcpy(label_text, "After!");
  return 0;
}
// Adds a screen between two keys, which shifts the index of the later ones by one.
int16_t SnapshotWhileRunning(MenuRecord*) {
  seen.push_back(CaptureScreen());
  return 0;
}
// This result overrules ITEM_END: the item would otherwise close the menu after its function.
int16_t EndButStay(MenuRecord*) { return MENU_RESULT_STAY; }

TEST(VerticalMenu, RedrawHiddenWhileRunningAndEndAfterFunction) {
  seen.clear();
  std::strcpy(label_text, "Before");
  int16_t result = -1;
  const Screen after = RunKit(
      [&] {
        ScreenInit(0);
        MenuRecord* menu =
            MenuCreate(5, 5, -1, nullptr, MENU_VERTICAL, 0x1B, 0x71, 0x13, 0x17, 0, nullptr);
        MenuAddItem(menu, label_text, nullptr, 0, Relabel, nullptr, nullptr, nullptr,
                    ITEM_PLAIN | ITEM_REDRAW);
        MenuAddItem(menu, "Hide", nullptr, 0, SnapshotWhileRunning, nullptr, nullptr, nullptr,
                    ITEM_PLAIN | ITEM_HIDE_MENU);
        MenuAddItem(menu, "Stay", nullptr, 0, EndButStay, nullptr, nullptr, nullptr,
                    ITEM_PLAIN | ITEM_END);
        MenuAddItem(menu, "End", nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                    ITEM_PLAIN | ITEM_END);
        KeySetFilter(Snapshot);
        result = MenuRun(menu);
      },
      "{Enter}{Down}{Enter}{Down}{Enter}{Down}{Enter}");
  // Stay leaves the menu open, so the last Down and Enter reach End. That item has no function,
  // and its end flag alone finishes the menu.
  EXPECT_EQ(result, MENU_DONE);
  // seen: key 1, key 2 (after the relabel), key 3, the hidden run, key 4...
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[1].Text(6, 6, 11), "After!") << seen[1];
  // Screens 0 to 2 belong to the first three keys, so this one comes from the Hide item's
  // function.
  EXPECT_EQ(seen[3].Text(6, 5, 12), "        ") << seen[3];  // hidden while Hide runs
  EXPECT_EQ(seen[4].Text(7, 6, 9), "Hide") << seen[4];       // and back
  EXPECT_EQ(after.Text(6, 6, 11), "      ") << after;
}

// A value other than 0 from the before-run hook cancels the run.
int16_t SkipRun(MenuRecord*) { return 1; }

TEST(MenuRun, DamagedRecordsAndHooks) {
  RunKit([] {
    ScreenInit(0);
    MenuRecord* menu = MenuCreate(0, 0, -1, nullptr, MENU_VERTICAL, 1, 2, 3, 4, 0, nullptr);
    MenuItem* item = MenuAddItem(menu, "One", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 4);
    item->check = 0;
    EXPECT_EQ(MenuRun(menu), MENU_DAMAGED);
    EXPECT_EQ(KitErrno, KIT_NOT_A_MENU_ITEM);
    // The item is made whole before the menu is damaged, so that each error below has one cause.
    item->check = MENU_ITEM_CHECK;
    menu->check = 0;
    EXPECT_EQ(MenuRun(menu), MENU_DAMAGED);
    EXPECT_EQ(KitErrno, KIT_NOT_A_MENU);
    // Adding to a damaged menu is refused as well, with the same error that running it gives.
    EXPECT_EQ(MenuAddItem(menu, "Two", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 4), nullptr);
    EXPECT_EQ(KitErrno, KIT_NOT_A_MENU);
    menu->check = MENU_CHECK;
    // A before-run hook that says no: nothing is drawn and no key is read.
    MenuHookBeforeRun = SkipRun;
    const Screen before = CaptureScreen();
    EXPECT_EQ(MenuRun(menu), 0);
    EXPECT_EQ(CaptureScreen(), before);
  });
}

// Returns 1 for key codes 33 to 255, which makes the menu drop the key. Enter and Esc fall outside
// that range and still work.
int16_t SwallowLetters(MenuRecord* menu) { return menu->last_key < 256 && menu->last_key > 32; }

TEST(MenuRun, AfterKeyHookSkipsThePass) {
  ran.clear();
  RunKit(
      [] {
        ScreenInit(0);
        MenuHookAfterKey = SwallowLetters;
        MenuRun(MakeBar());
      },
      "d{Enter}{Esc}{Esc}");
  // The d was dropped, so the highlight stayed on FILE and Enter opened the File menu. One Esc
  // closes that menu and the other the bar.
  EXPECT_EQ(ran, (std::vector<std::string>{"FILE"}));
}

const char kItemContext[] = "item context";
std::vector<const void*> contexts;
// HelpContext sets a new context and returns the old one, so reading it means setting null for a
// moment and putting the old value back at once. Without the second call the filter itself would
// erase the context.
int16_t RecordContext(int16_t key) {
  const void* current = HelpContext(nullptr);
  HelpContext(current);
  contexts.push_back(current);
  return key;
}

TEST(MenuRun, HelpContexts) {
  contexts.clear();
  const void* after = nullptr;
  static const char outer[] = "outer";
  RunKit(
      [&] {
        ScreenInit(0);
        HelpContext(outer);
        MenuRecord* menu = MenuCreate(0, 0, -1, nullptr, MENU_VERTICAL, 1, 2, 3, 4, 0, kNoHelp);
        MenuAddItem(menu, "One", nullptr, 0, nullptr, nullptr, nullptr, kItemContext, 4);
        MenuAddItem(menu, "Two", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 4);
        MenuRecord* plain = MenuCreate(0, 20, -1, nullptr, MENU_VERTICAL, 1, 2, 3, 4, 0, nullptr);
        MenuAddItem(plain, "Three", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 4);
        KeySetFilter(RecordContext);
        MenuRun(menu);
        MenuRun(plain);
        after = HelpContext(nullptr);
      },
      "{Down}{Esc}{Esc}");
  // An item's own context comes first, then the menu's, then whatever was set before the run. One
  // has its own, Two falls back to the menu's, and the plain menu has none, so outer stays. The
  // comparison is by address, not by text.
  EXPECT_EQ(contexts, (std::vector<const void*>{kItemContext, kNoHelp, outer}));
  // A run puts back the context it found, so nothing of the menus remains here.
  EXPECT_EQ(after, outer);
}

}  // namespace
