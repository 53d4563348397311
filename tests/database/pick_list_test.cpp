// The application pick list: keys, marker, note line, multi-select.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "tests/support/app_maker.h"
#include "tests/support/child_run.h"
#include "tests/support/kit_fixture.h"
#include "winkit/window.h"

namespace {

constexpr uint8_t kMarker = 0x10;

struct Pick {
  int16_t result = -2;
  int16_t row = -1;
  int16_t top = -1;
  kit_test::Screen screen;
};

// Builds a list of count applications ("App 000" ...; every other one has
// a note), opens the pick list as appmenu does and runs it with keys.
Pick run_pick(int count, const std::string& keys, int16_t resume = 0, int16_t browse = 0,
              void (*prepare)() = nullptr) {
  Pick p;
  p.screen = kit_test::RunKit(
      [&] {
        if (prepare != nullptr) prepare();
        clear_app_list();
        app_count = 0;
        for (int i = 0; i < count; ++i) {
          char name[16];
          std::snprintf(name, sizeof name, "App %03d", i);  // at least three digits
          app_record* a = testing_db::make_app(name);
          if (i % 2 == 0) testing_db::set_note(a, std::string("note of ") + name);
          insert_app(a);
        }
        const int16_t w = WinOpen(2, 12, 20, 55, " Choose an Application to run ",
                                  WIN_BORDER | WIN_CURSOR, app_count + 4, 47, 2, ' ');
        WinHide(w);
        fill_application_rows();
        WinShow(w);
        p.result = pick_application(w, resume, browse);
        p.row = pick_row;
        p.top = pick_top;
      },
      keys);
  testing_db::free_whole_list();
  return p;
}

// The screen row of list row r when the list shows from its top.
int screen_row(int r) { return 3 + r; }

TEST(PickList, KeysOnAShortList) {
  struct Case {
    const char* keys;
    int16_t row;  // row chosen with the final Enter
  } cases[] = {
      {"{PgDn}{Enter}", 2},      {"{End}{Enter}", 2},
      {"{Up}{Enter}", 0},        {"{Down}{Down}{Down}{Down}{Enter}", 2},
      {"{End}{Home}{Enter}", 0}, {"{Down}{PgUp}{Enter}", 0},
      {"x{F3}{Down}{Enter}", 1},
  };
  for (const auto& c : cases) {
    const Pick p = run_pick(3, c.keys);
    EXPECT_EQ(p.result, c.row) << c.keys;
    EXPECT_EQ(p.top, 0) << c.keys << ": the page never starts above the first row";
  }
}

// The rows are written as PutsAt writes them, in shown and hidden pick
// lists, short and long, with and without multi-select: the same screen,
// contents, window cursor and hardware cursor as one PutsAt per text. A
// long list in a hidden window gets its rows only when they are reached:
// they are still what PutsAt would have written when the rows were filled,
// also where the list changes before they are shown, and wherever a name
// would not be a plain run on its own row the rows are written at once.
TEST(PickList, FilledRowsAreWhatPutsAtWrites) {
  enum class Then { kNothing, kRemove, kInsert, kShowEnd };
  struct Case {
    const char* name;
    unsigned flags;
    int16_t multi;
    int count;
    const char* odd_name = nullptr;  // the name of the application at row 7
    bool touch_first = false;        // a row of the window written before the fill
    Then then = Then::kNothing;
    bool deferred = false;  // the rows wait until they are reached
    int right = 55;         // the window's right column
  };
  constexpr unsigned kList = WIN_BORDER | WIN_CURSOR;
  const Case cases[] = {
      {"short, hidden", kList, 0, 30},
      {"short, shown with the cursor", kList | WIN_SHOWN, 0, 30},
      {"short, shown, multi-select", kList | WIN_SHOWN, 1, 30},
      {"short, shown without the cursor flag", WIN_BORDER | WIN_SHOWN, 1, 30},
      {"long, hidden", kList, 0, 400, nullptr, false, Then::kNothing, true},
      {"long, hidden, multi-select", kList, 1, 400, nullptr, false, Then::kNothing, true},
      {"long, hidden, then shown at its end", kList, 1, 400, nullptr, false, Then::kShowEnd, true},
      {"long, hidden, then one removed", kList, 0, 400, nullptr, false, Then::kRemove, true},
      {"long, hidden, then one inserted", kList, 0, 400, nullptr, false, Then::kInsert, true},
      {"long, shown", kList | WIN_SHOWN, 0, 400},
      {"long, hidden, a name wider than the row", kList, 0, 400,
       "A name that runs on past the right edge of the pick list window"},
      {"long, hidden, a name exactly as wide as the row", kList, 0, 400,
       " fills the row to its end.", false, Then::kShowEnd, true},
      {"long, hidden, a name one wider than the row", kList, 0, 400, " fills the row to its end..",
       false, Then::kShowEnd},
      {"long, control codes as commands", kList | WIN_CONTROL, 0, 400, "Two\nlines"},
      {"long, control codes as characters", kList, 0, 400, "Two\nlines", false, Then::kShowEnd,
       true},
      {"long, a row written before", kList, 0, 400, nullptr, true},
      {"long, too narrow for the name column", kList, 1, 3000, nullptr, false, Then::kShowEnd,
       false, 17},
  };
  struct Result {
    kit_test::Screen screen;
    std::vector<winkit::Cell> contents;
    int cursor_row = -1, cursor_col = -1;
    int screen_cursor_row = -1, screen_cursor_col = -1;
    bool deferred = false;
  };
  const auto run = [](const Case& c, bool by_puts_at) {
    Result r;
    r.screen = kit_test::RunKit([&] {
      clear_app_list();
      app_count = 0;
      for (int i = 0; i < c.count; ++i) {
        const std::string name = c.odd_name != nullptr && i == 7
                                     ? "Application " + std::to_string(100 + i) + c.odd_name
                                     : "Application " + std::to_string(100 + i);
        insert_app(testing_db::make_app(name.c_str()));
      }
      multi_select_mode = c.multi;
      const int16_t w = WinOpen(2, 12, 20, c.right, " Choose an Application to run ", c.flags,
                                app_count + 4, c.right == 55 ? 47 : 0, 2, ' ');
      if (c.touch_first) WinPutsAt(w, 300, 0, "before");
      if (by_puts_at) {
        int row = 0;
        for (const app_record* a = app_list; a != nullptr; a = a->next_app, ++row) {
          if (multi_select_mode != 0) PutsAt(row, 3, "*", AttrDefault);
          PutsAt(row, 5, a->name, AttrDefault);
        }
      } else {
        fill_application_rows();
      }
      WinRecord& rec = WinTable[w];
      r.deferred = rec.row_source != nullptr;
      r.cursor_row = rec.cursor_row;
      r.cursor_col = rec.cursor_col;
      r.screen_cursor_row = winkit::cursor_row;
      r.screen_cursor_col = winkit::cursor_col;
      switch (c.then) {
        case Then::kNothing:
          break;
        case Then::kRemove:
          remove_app(app_at(3, app_list));
          break;
        case Then::kInsert:
          insert_app(testing_db::make_app("A first application"));
          break;
        case Then::kShowEnd:
          rec.view_row = app_count - 10;
          WinShow(w);
          break;
      }
      winkit::ReadyRows(rec, 0, rec.virt_rows);
      r.contents.assign(rec.contents, rec.contents + rec.virt_rows * rec.virt_cols);
      multi_select_mode = 0;
    });
    testing_db::free_whole_list();
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result filled = run(c, false);
    const Result expected = run(c, true);
    EXPECT_EQ(filled.deferred, c.deferred);
    EXPECT_EQ(filled.screen, expected.screen) << filled.screen << expected.screen;
    EXPECT_EQ(filled.contents, expected.contents);
    EXPECT_EQ(filled.cursor_row, expected.cursor_row);
    EXPECT_EQ(filled.cursor_col, expected.cursor_col);
    EXPECT_EQ(filled.screen_cursor_row, expected.screen_cursor_row);
    EXPECT_EQ(filled.screen_cursor_col, expected.screen_cursor_col);
  }
}

TEST(PickList, RowsMarkerAndNoteLine) {
  const Pick p = run_pick(3, "{Down}{Down}{Enter}");
  const kit_test::Screen& s = p.screen;
  EXPECT_EQ(s.Text(screen_row(0), 13 + 5, 13 + 11), "App 000") << s;
  EXPECT_EQ(s.Text(screen_row(2), 13 + 5, 13 + 11), "App 002") << s;
  EXPECT_EQ(s.Char(screen_row(2), 14), kMarker) << "the marker sits at column 1\n" << s;
  EXPECT_EQ(s.Char(screen_row(0), 14), ' ') << "the old marker is erased\n" << s;
  // Enter closed the note line; what it showed is checked below.
}

TEST(PickList, NoteLineFollowsTheHighlight) {
  // Row 0 has a note, row 1 none: moving down clears the line. The screen
  // is taken while the pick list waits (Esc ends it without batch mode).
  const Pick with_note = run_pick(3, "{Esc}");
  EXPECT_EQ(with_note.result, -1);
  EXPECT_EQ(with_note.screen.Text(22, 10, 10 + 14), "note of App 000") << with_note.screen;
  const Pick moved = run_pick(3, "{Down}{Esc}");
  EXPECT_EQ(moved.screen.Text(22, 10, 59), std::string(50, ' ')) << moved.screen;
  const Pick back = run_pick(3, "{Down}{Down}{Esc}");
  EXPECT_EQ(back.screen.Text(22, 10, 59), "note of App 002" + std::string(35, ' ')) << back.screen;
}

// The first note is written as every later one is, over the whole line:
// the line as the pick list starts is the line it shows when the
// highlight comes back to the first row, cell for cell.
TEST(PickList, FirstNoteFillsTheLineAsLaterNotesDo) {
  // The note line's blank cells in another colour than its text, as in
  // appmenu's schemes, so that a cell left blank shows.
  auto distinct_colours = [] {
    SchemeTable[3][SLOT_BLANK] = 0x17;
    SchemeTable[3][SLOT_TEXT] = 0x74;
  };
  const Pick start = run_pick(3, "{Esc}", 0, 0, distinct_colours);
  const Pick back = run_pick(3, "{Down}{Up}{Esc}", 0, 0, distinct_colours);
  EXPECT_EQ(start.screen.Text(22, 8, 61), back.screen.Text(22, 8, 61)) << start.screen;
  EXPECT_EQ(start.screen.Attrs(22, 8, 61), back.screen.Attrs(22, 8, 61)) << start.screen;
}

TEST(PickList, LongListPagesAndEnd) {
  struct Case {
    const char* keys;
    int16_t row, top;
  } cases[] = {
      {"{PgDn}{Enter}", 19, 19},       {"{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{Enter}", 99, 81},
      {"{End}{Enter}", 99, 81},        {"{Down*19}{Enter}", 19, 1},
      {"{End}{Up*19}{Enter}", 80, 80}, {"{PgDn}{PgUp}{Enter}", 0, 0},
  };
  for (const auto& c : cases) {
    const Pick p = run_pick(100, c.keys);
    EXPECT_EQ(p.result, c.row) << c.keys;
    EXPECT_EQ(p.top, c.top) << c.keys;
  }
  // After End the last row is on the screen with its marker.
  const Pick end = run_pick(100, "{End}{Esc}");
  EXPECT_NE(end.screen.ToString().find("App 099"), std::string::npos) << end.screen;
}

// The longest list the application count allows: its window has more rows
// than a 16-bit count holds.
TEST(PickList, TheLongestListReachesItsLastRow) {
  const Pick p = run_pick(32767, "{End}{Up}{Down}{Enter}");
  EXPECT_EQ(p.result, 32766);
  EXPECT_EQ(p.top, 32767 - 19);
  // "App 9999" sorts last among "App 000" to "App 32766".
  EXPECT_NE(p.screen.ToString().find("App 9999"), std::string::npos) << p.screen;
}

TEST(PickList, BrowseAndResume) {
  Pick p = run_pick(5, "{Down}{Down}{Enter}", 0, 1);
  EXPECT_EQ(p.result, -1) << "Enter while browsing leaves the list";
  // Resume starts from the kept row (2 from the browse above is kept by
  // pick_row between calls of one run; each run_pick is a new run, so the
  // kept row is set by hand here).
  pick_row = 3;
  pick_top = 0;
  p = run_pick(5, "{Enter}", 1, 0);
  EXPECT_EQ(p.result, 3);
  pick_row = 40;
  p = run_pick(5, "{Enter}", 1, 0);
  EXPECT_EQ(p.result, 4) << "a kept row beyond the list becomes the last row";
}

TEST(PickList, MultiSelectMarks) {
  menu_mode = 0;
  multi_select_mode = 1;
  const Pick p = run_pick(4, "{Down} {Down} {Up} {Enter}");
  EXPECT_EQ(p.result, 4);
  ASSERT_NE(pick_marks, nullptr);
  EXPECT_EQ(pick_marks[0], 0);
  EXPECT_EQ(pick_marks[1], 0) << "flipped twice: selected again";
  EXPECT_EQ(pick_marks[2], 1);
  EXPECT_EQ(pick_marks[3], 0);
  EXPECT_EQ(p.screen.Char(screen_row(1), 13 + 3), '*') << p.screen;
  EXPECT_EQ(p.screen.Char(screen_row(2), 13 + 3), ' ') << p.screen;
  std::free(pick_marks);
  pick_marks = nullptr;
  multi_select_mode = 0;
  menu_mode = 1;
}

TEST(PickList, EscapeRules) {
  escape_disabled = 1;
  Pick p = run_pick(3, "{Esc}{Down}{Enter}");
  EXPECT_EQ(p.result, 1) << "with Escape disabled Esc does nothing";
  escape_disabled = 0;

  batch_mode = 1;
  const testing_ws::ChildResult r = testing_ws::RunInChild([] { run_pick(3, "{Esc}"); });
  batch_mode = 0;
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 2) << "Escape in batch mode ends the program with 2";
}

}  // namespace
