// Opening, showing, hiding, selecting and closing windows; borders and
// titles; the z-order and the current window.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RunKit;
using kit_test::Screen;

// Unsigned, so that the tests can add the style bits 0x20 and 0x40 or WIN_CURSOR to it.
constexpr unsigned kBox = WIN_BORDER | WIN_SHOWN;

// Corners are inclusive, so the height is bottom - top + 1 and the width right - left + 1. Rows
// 5-6 make a height of 2, which the border uses up, and the window is refused; rows 5-7 leave one
// inner row. The corners must also lie within rows 0-24 and columns 0-79.
TEST(WinOpen, RectangleChecks) {
  struct Case {
    int top, left, bottom, right;
    unsigned flags;
    bool opens;
  };
  const Case cases[] = {
      {5, 5, 6, 20, kBox, false},                                       // bordered, height 2
      {5, 5, 7, 20, kBox, true},                                        // bordered, one inner row
      {5, 5, 9, 6, kBox, false},                                        // bordered, width 2
      {5, 5, 9, 7, kBox, true},         {5, 5, 5, 5, WIN_SHOWN, true},  // one cell, no border
      {5, 5, 4, 9, WIN_SHOWN, false},   {5, 5, 9, 4, WIN_SHOWN, false},
      {-1, 0, 3, 9, WIN_SHOWN, false},  {0, -1, 3, 9, WIN_SHOWN, false},
      {20, 0, 25, 9, WIN_SHOWN, false}, {0, 70, 3, 80, WIN_SHOWN, false},
      {0, 0, 24, 79, kBox, true},
  };
  for (const Case& c : cases) {
    // Zero is neither of the two expected results, 1 and -1, so a run that never reached WinOpen
    // cannot pass.
    int16_t handle = 0;
    int16_t opened = 0;
    const Screen s = RunKit([&] {
      ScreenInit(0);
      handle = WinOpen(c.top, c.left, c.bottom, c.right, nullptr, c.flags, 0, 0, 1, ' ');
      opened = winkit::open_count;
    });
    SCOPED_TRACE(testing::Message() << "rectangle " << c.top << "," << c.left << " - " << c.bottom
                                    << "," << c.right << " flags " << c.flags);
    if (c.opens) {
      EXPECT_EQ(handle, 1);
      EXPECT_EQ(opened, 1);
    } else {
      EXPECT_EQ(handle, -1);
      EXPECT_EQ(opened, 0);
      // A refused window must not have painted: the cell at row 5, column 5, a corner of several
      // of the refused rectangles, keeps the attribute 07.
      EXPECT_EQ(s.Attrs(5, 5, 5), "07") << s;
    }
  }
}

// Columns 5-12 leave six inner cells, which "abcdef" fills exactly. Row 1 does not exist in a
// window with one inner row, so the X replaces the "a" instead of damaging the bottom border.
TEST(WinOpen, BorderedWindowOfThreeRowsHasOneInnerRow) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    ASSERT_EQ(WinOpen(5, 5, 7, 12, nullptr, kBox, 0, 0, 1, ' '), 1);
    PutsAt(0, 0, "abcdef", AttrDefault);
    PutsAt(1, 0, "X", AttrDefault);  // no second row: lands on row 0
  });
  EXPECT_EQ(s.Block(5, 5, 7, 12),
            "╔══════╗\n"
            "║Xbcdef║\n"
            "╚══════╝")
      << s;
}

TEST(WinOpen, FullTableIsRefusedWithSlotInUse) {
  RunKit([] {
    ScreenInit(0);
    for (int i = 1; i <= 51; ++i) {
      // Flags of 0 open the window without showing it; hidden windows take up handles just as
      // shown ones do.
      ASSERT_EQ(WinOpen(0, 0, 0, 0, nullptr, 0, 0, 0, -1, ' '), i);
    }
    // Cleared first, so that the code found below must come from the refused call and not from an
    // earlier one.
    KitErrno = 0;
    EXPECT_EQ(WinOpen(0, 0, 0, 0, nullptr, 0, 0, 0, -1, ' '), -1);
    EXPECT_EQ(KitErrno, KIT_SLOT_IN_USE);
    EXPECT_EQ(winkit::open_count, 51);
    // The lowest free handle is taken again.
    ASSERT_EQ(WinClose(7), 0);
    // Handles 3 and 7 are now both free, and the next window must get 3.
    ASSERT_EQ(WinClose(3), 0);
    EXPECT_EQ(WinOpen(0, 0, 0, 0, nullptr, 0, 0, 0, -1, ' '), 3);
  });
}

TEST(WinOpen, SchemeMinusOneTakesHandleModTen) {
  RunKit([] {
    ScreenInit(0);
    for (int i = 1; i <= 12; ++i) {
      // Two ways to the same rule: even handles pass -1 as the scheme, odd ones use WinOpenAuto,
      // which is given no scheme here. Going up to 12 covers the wrap: handle 10 takes scheme 0,
      // 11 takes 1 and 12 takes 2.
      const int16_t w = i % 2 == 0 ? WinOpen(0, 0, 2, 2, nullptr, WIN_BORDER, 0, 0, -1, ' ')
                                   : WinOpenAuto(0, 0, 2, 2, nullptr, WIN_BORDER, 0, 0);
      ASSERT_EQ(w, i);
      EXPECT_EQ(WinTable[w].attr_border, SchemeTable[static_cast<size_t>(i % 10)][SLOT_BORDER])
          << "handle " << i;
      EXPECT_EQ(WinTable[w].attr_title, SchemeTable[static_cast<size_t>(i % 10)][SLOT_TITLE])
          << "handle " << i;
    }
  });
}

TEST(WinOpen, DefaultUsesTheDefaultFlags) {
  RunKit([] {
    ScreenInit(0);
    WinDefaultFlags = 4236;
    const int16_t w = WinOpenDefault(16, 1, 21, 78, nullptr);
    ASSERT_GT(w, 0);
    // The flags are stored as given, with WIN_OPEN added.
    EXPECT_EQ(WinTable[w].flags, 4236 | WIN_OPEN);
    // The virtual size comes from the full rectangle: 21 - 16 + 1 = 6 rows and 78 - 1 + 1 = 78
    // columns.
    EXPECT_EQ(WinTable[w].virt_rows, 6);
    EXPECT_EQ(WinTable[w].virt_cols, 78);
  });
}

TEST(WinShow, HiddenWindowAppearsOnlyWhenShown) {
  Screen before;
  Screen hidden;
  Screen shown;
  // RunKit returns the screen as it stands at the end, here after the second WinShow. Showing a
  // window that is already shown succeeds and changes nothing.
  const Screen again = RunKit([&] {
    ScreenInit(0);
    before = CaptureScreen();
    const int16_t w = WinOpen(3, 3, 8, 20, "hid", WIN_BORDER, 0, 0, 1, ' ');
    // Text written to a hidden window is kept in the window and appears when it is shown. Inner
    // row 1 is screen row 5: the top at 3, plus the border, plus 1.
    PutsAt(1, 1, "text", AttrDefault);
    hidden = CaptureScreen();
    EXPECT_EQ(WinShow(w), 0);
    shown = CaptureScreen();
    EXPECT_EQ(WinShow(w), 0);
  });
  EXPECT_EQ(hidden.chars, before.chars) << hidden;
  EXPECT_EQ(hidden.attrs, before.attrs) << hidden;
  EXPECT_EQ(shown.Text(5, 4, 8), " text") << shown;
  EXPECT_EQ(shown.Text(3, 3, 20), "╔══════hid═══════╗") << shown;
  EXPECT_EQ(again, shown);
}

TEST(WinHide, WindowKeepsItsPlaceInTheZOrder) {
  // A below B; hiding and showing A again puts it back below B, while a
  // window shown for the first time goes on top.
  const Screen s = RunKit([] {
    ScreenInit(0);
    const int16_t a = WinOpen(2, 2, 8, 30, nullptr, kBox, 0, 0, 1, 'A');
    WinOpen(5, 20, 12, 50, nullptr, kBox, 0, 0, 2, 'B');
    const int16_t c = WinOpen(10, 45, 14, 70, nullptr, WIN_BORDER, 0, 0, 3, 'C');
    ASSERT_EQ(WinHide(a), 0);
    // Hiding a window that is already hidden succeeds too.
    EXPECT_EQ(WinHide(a), 0);
    const Screen without_a = CaptureScreen();
    // Row 3, column 3 is inside A and outside B, so a blank there proves that A is gone.
    EXPECT_EQ(without_a.Text(3, 3, 3), " ") << without_a;
    ASSERT_EQ(WinShow(a), 0);
    ASSERT_EQ(WinShow(c), 0);
  });
  // Columns 18 and 19 belong to A, column 20 is B's left border and column 21 its fill, although A
  // was shown later than B.
  EXPECT_EQ(s.Text(6, 18, 21), "AA║B") << s;   // B still covers A
  EXPECT_EQ(s.Text(11, 44, 47), "B║CC") << s;  // C, shown last, is on top
}

TEST(WinSelect, BringsTheWindowToTheTopAndReturnsThePreviousOne) {
  int16_t previous = 0;
  const Screen s = RunKit([&] {
    ScreenInit(0);
    const int16_t a = WinOpen(2, 2, 8, 30, nullptr, kBox, 0, 0, 1, 'A');
    const int16_t b = WinOpen(5, 20, 12, 50, nullptr, kBox, 0, 0, 2, 'B');
    previous = WinSelect(a);
    EXPECT_EQ(previous, b);
    EXPECT_EQ(WinCurrent, a);
    // Handle 9 is not open: the call is refused and the current window stays as it was.
    EXPECT_EQ(WinSelect(9), -1);
    EXPECT_EQ(WinCurrent, a);
  });
  // A's fill now runs through B's area, columns 19-29, up to A's right border in column 30; B is
  // seen again from column 31.
  EXPECT_EQ(s.Text(6, 19, 31), "AAAAAAAAAAA║B") << s;
}

// Selecting also raises a window, which decides the last case: after window 1 is selected the
// order from the bottom is 2, 3, 1, so closing 1 leaves 3 on top and current. Closing a window
// that is not current leaves the current one alone.
TEST(WinClose, CurrentWindowRules) {
  struct Case {
    const char* name;
    int select_first;  // 0 = none
    int close;
    int expected_current;
  };
  // Windows 1, 2, 3 are opened in that order (3 on top and current).
  const Case cases[] = {
      {"closing the current top window makes the next one current", 0, 3, 2},
      {"closing another window leaves the current one", 0, 1, 3},
      {"closing a window under the selected one leaves the selected one", 1, 2, 1},
      {"closing the selected window makes the new top current", 1, 1, 3},
  };
  for (const Case& c : cases) {
    int16_t current = 0;
    const Screen s = RunKit([&] {
      ScreenInit(0);
      WinOpen(2, 2, 8, 30, nullptr, kBox, 0, 0, 1, ' ');
      WinOpen(4, 10, 10, 40, nullptr, kBox, 0, 0, 2, ' ');
      WinOpen(6, 20, 12, 50, nullptr, kBox, 0, 0, 3, ' ');
      if (c.select_first != 0) WinSelect(c.select_first);
      ASSERT_EQ(WinClose(c.close), 0);
      current = WinCurrent;
      // PutsAt names no window and writes to the current one, so the place of the text confirms
      // what WinCurrent says.
      PutsAt(0, 0, "here", AttrDefault);
    });
    SCOPED_TRACE(c.name);
    EXPECT_EQ(current, c.expected_current);
    // The corners repeat those in the WinOpen calls above and must change with them; the 1 added
    // below steps over the border.
    const int top = c.expected_current == 1 ? 2 : c.expected_current == 2 ? 4 : 6;
    const int left = c.expected_current == 1 ? 2 : c.expected_current == 2 ? 10 : 20;
    EXPECT_EQ(s.Text(top + 1, left + 1, left + 4), "here") << s;
  }
}

TEST(WinClose, HandlesThatAreNotOpenAreRefused) {
  RunKit([] {
    ScreenInit(0);
    const int16_t w = WinOpen(2, 2, 8, 30, nullptr, kBox, 0, 0, 1, ' ');
    int16_t row = 0;
    int16_t col = 0;
    // These are 0, two handles in range that are not open (5 and 51), the first one past the table
    // (52), a negative one and one far outside.
    for (int bad : {0, 5, 51, 52, -1, 300}) {
      SCOPED_TRACE(testing::Message() << "handle " << bad);
      EXPECT_EQ(WinShow(bad), -1);
      EXPECT_EQ(WinHide(bad), -1);
      EXPECT_EQ(WinSelect(bad), -1);
      EXPECT_EQ(WinClose(bad), -1);
      EXPECT_EQ(WinSetCursor(bad, 1, 1), -1);
      EXPECT_EQ(WinGetCursor(bad, &row, &col), -1);
      EXPECT_EQ(WinScroll(bad, WIN_SCROLL_DOWN, 1), -1);
    }
    EXPECT_EQ(WinCurrent, w);
    EXPECT_EQ(winkit::open_count, 1);
    ASSERT_EQ(WinClose(w), 0);
    // A second close of the same handle is refused and must not count down again, or open_count
    // would drop below 0.
    EXPECT_EQ(WinClose(w), -1);
    EXPECT_EQ(winkit::open_count, 0);
  });
}

TEST(WinClose, ScreenUnderTheWindowComesBack) {
  Screen before;
  const Screen after = RunKit([&] {
    ScreenInit(0);
    const int16_t a = WinOpen(2, 2, 8, 30, "A", kBox, 0, 0, 1, 'a');
    before = CaptureScreen();
    const int16_t b = WinOpen(4, 10, 20, 60, "B", kBox, 0, 0, 2, 'b');
    // The two windows overlap in rows 4-8 and columns 10-30. Hiding and showing A under B changes
    // what lies beneath B after B was opened, and closing B must bring back that state.
    WinHide(a);
    WinShow(a);
    WinClose(b);
  });
  // A was shown again below B, so closing B shows A as it was.
  EXPECT_EQ(after.chars, before.chars) << after;
  EXPECT_EQ(after.attrs, before.attrs) << after;
}

TEST(WinCloseAll, CursorEndsAtRowTwentyThree) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    WinOpen(2, 2, 8, 30, nullptr, kBox | WIN_CURSOR, 0, 0, 1, ' ');
    WinOpen(4, 10, 10, 40, nullptr, WIN_BORDER, 0, 0, 2, ' ');  // never shown
    WinOpen(6, 20, 12, 50, nullptr, kBox | WIN_CURSOR, 0, 0, 3, ' ');
    // The window that was never shown has to be closed as well: open_count counts it, while
    // shown_count does not.
    WinCloseAll(1);
    EXPECT_EQ(winkit::open_count, 0);
    EXPECT_EQ(winkit::shown_count, 0);
    EXPECT_EQ(WinCurrent, 0);
  });
  // The cursor does not stay where a WIN_CURSOR window had it; it goes to the start of row 23.
  EXPECT_EQ(s.cursor_row, 23);
  EXPECT_EQ(s.cursor_col, 0);
  for (int row = 0; row < 25; ++row) ASSERT_EQ(s.Text(row), std::string(80, ' ')) << s;
}

TEST(WinCloseAll, NextWindowTakesTheScreenAsItIsThenAsBackground) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    WinOpen(2, 2, 8, 30, nullptr, kBox, 0, 0, 1, ' ');
    WinCloseAll(1);
    // With no window open text goes straight to the screen.
    PutsAt(5, 5, "left behind", AttrDefault);
    // The window covers rows 3-10 and columns 3-40, and so the whole text in row 5. What was on
    // the screen when it opened must return when it closes.
    const int16_t w = WinOpen(3, 3, 10, 40, nullptr, kBox, 0, 0, 1, ' ');
    WinClose(w);
  });
  EXPECT_EQ(s.Text(5, 5, 15), "left behind") << s;
}

// The title is centred, with an odd cell left over going to the right. Columns 10-19 give an inner
// width of 8: "AB" leaves 3 line cells on both sides, "ABC" leaves 2 on the left and 3 on the
// right. A null or empty title gives a plain line.
TEST(Border, StylesAndTitles) {
  struct Case {
    unsigned flags;
    const char* title;
    int left, right;
    const char* top_row;
  };
  const Case cases[] = {
      {kBox, "AB", 10, 19, "╔═══AB═══╗"},
      {kBox, "ABC", 10, 19, "╔══ABC═══╗"},
      {kBox | 0x20, "ABCDEFGHIJKLMN", 10, 19, "┌ABCDEFGH┐"},  // cut to the inner width
      {kBox | 0x40, "", 10, 19, "╒════════╕"},
      {kBox | 0x40, nullptr, 10, 13, "╒══╕"},
      {kBox | 0x60, "T", 10, 13, "╔T═╗"},  // style 3 is not a style: double lines
  };
  for (const Case& c : cases) {
    const Screen s = RunKit([&] {
      ScreenInit(0);
      ASSERT_GT(WinOpen(4, c.left, 6, c.right, c.title, c.flags, 0, 0, 3, ' '), 0);
    });
    SCOPED_TRACE(testing::Message() << "title " << (c.title ? c.title : "(null)"));
    EXPECT_EQ(s.Text(4, c.left, c.right), c.top_row) << s;
  }
}

TEST(Border, AttributesOfBorderTitleAndBlank) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    ASSERT_GT(WinOpen(4, 10, 6, 19, "AB", kBox, 0, 0, 3, ' '), 0);
  });
  // Scheme 3: border 1F, blank 0B, title 71.
  EXPECT_EQ(s.Attrs(4, 10, 19), "1F 1F 1F 1F 71 71 1F 1F 1F 1F") << s;
  // Column 10 is the side border in 1F; the blank inner cells after it have 0B.
  EXPECT_EQ(s.Attrs(5, 10, 12), "1F 0B 0B") << s;
  EXPECT_EQ(s.Text(6, 10, 19), "╚════════╝") << s;
}

TEST(Border, UnborderedWindowShowsNoTitle) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    // With no border there is no line to carry the title, so it is dropped and the fill character
    // takes the whole rectangle, edges included.
    ASSERT_GT(WinOpen(4, 10, 6, 19, "Title", WIN_SHOWN, 0, 0, 3, '.'), 0);
  });
  EXPECT_EQ(s.Block(4, 10, 6, 19), "..........\n..........\n..........") << s;
}

}  // namespace
