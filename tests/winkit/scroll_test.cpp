// Scrolling the view of a window and the scroll position markers.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"
#include "winkit/window.h"

namespace {

using kit_test::RunKit;
using kit_test::Screen;

constexpr unsigned kBox = WIN_BORDER | WIN_SHOWN;

// A bordered window at rows 2-13 (10 inner rows), columns 5-24 (18 inner
// columns) whose 50 x 40 contents carry their row number at column 0.
int16_t NumberedWindow(unsigned extra_flags = 0) {
  const int16_t w = WinOpen(2, 5, 13, 24, nullptr, kBox | extra_flags, 50, 40, 1, ' ');
  for (int row = 0; row < 50; ++row) {
    char text[8];
    std::snprintf(text, sizeof text, "r%02d", row);
    WinPutsAt(w, row, 0, text);
  }
  WinScroll(w, WIN_SCROLL_UP, 50);
  return w;
}

TEST(WinScroll, DownStopsAtTheLastFullView) {
  // 50 rows, 10 shown: from view row 35, down 19 stops at row 40.
  const Screen s = RunKit([] {
    ScreenInit(0);
    const int16_t w = NumberedWindow();
    ASSERT_EQ(WinScroll(w, WIN_SCROLL_DOWN, 35), 0);
    EXPECT_EQ(WinTable[w].view_row, 35);
    ASSERT_EQ(WinScroll(w, WIN_SCROLL_DOWN, 19), 0);
    EXPECT_EQ(WinTable[w].view_row, 40);
  });
  EXPECT_EQ(s.Text(3, 6, 8), "r40") << s;
  EXPECT_EQ(s.Text(12, 6, 8), "r49") << s;
}

TEST(WinScroll, ViewAndCursorLimits) {
  struct Case {
    int start_view;  // rows scrolled down first
    int cursor_row, cursor_col;
    int direction, count;
    int view_row, view_col;
    int expect_cursor_row, expect_cursor_col;
  };
  const Case cases[] = {
      {20, 25, 0, WIN_SCROLL_UP, 5, 15, 0, 24, 0},     // cursor kept on the last visible row
      {20, 22, 0, WIN_SCROLL_UP, 30, 0, 0, 9, 0},      // not below row 0
      {0, 3, 0, WIN_SCROLL_DOWN, 7, 7, 0, 7, 0},       // cursor kept at the new view row
      {0, 30, 0, WIN_SCROLL_DOWN, 7, 7, 0, 30, 0},     // a cursor below stays
      {0, 0, 0, WIN_SCROLL_RIGHT, 100, 0, 22, 0, 22},  // 40 columns, 18 shown
      {0, 0, 30, WIN_SCROLL_RIGHT, 5, 0, 5, 0, 30},
      {0, 0, 30, WIN_SCROLL_LEFT, 5, 0, 0, 0, 17},  // from view column 0: stays 0
  };
  for (const Case& c : cases) {
    int32_t view_row = -1;
    int16_t view_col = -1;
    int16_t row = -1;
    int16_t col = -1;
    RunKit([&] {
      ScreenInit(0);
      const int16_t w = NumberedWindow();
      WinScroll(w, WIN_SCROLL_DOWN, c.start_view);
      WinSetCursor(w, c.cursor_row, c.cursor_col);
      ASSERT_EQ(WinScroll(w, c.direction, c.count), 0);
      view_row = WinTable[w].view_row;
      view_col = WinTable[w].view_col;
      WinGetCursor(w, &row, &col);
    });
    SCOPED_TRACE(testing::Message()
                 << "direction " << c.direction << " count " << c.count << " from view "
                 << c.start_view << ", cursor " << c.cursor_row << "," << c.cursor_col);
    EXPECT_EQ(view_row, c.view_row);
    EXPECT_EQ(view_col, c.view_col);
    EXPECT_EQ(row, c.expect_cursor_row);
    EXPECT_EQ(col, c.expect_cursor_col);
  }
}

TEST(WinScroll, OtherDirectionsAreRefused) {
  RunKit([] {
    ScreenInit(0);
    const int16_t w = NumberedWindow();
    WinScroll(w, WIN_SCROLL_DOWN, 4);
    for (int direction : {0, 5, -1}) {
      EXPECT_EQ(WinScroll(w, direction, 1), -1) << direction;
      EXPECT_EQ(WinTable[w].view_row, 4);
    }
  });
}

TEST(WinScroll, LeftAndRightMoveTheColumnsShown) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    const int16_t w = WinOpen(2, 5, 5, 14, nullptr, kBox, 2, 30, 1, ' ');
    WinPutsAt(w, 0, 0, "abcdefghijklmnopqrstuvwxyz0123");
    WinScroll(w, WIN_SCROLL_LEFT, 30);
    ASSERT_EQ(WinScroll(w, WIN_SCROLL_RIGHT, 3), 0);
  });
  EXPECT_EQ(s.Text(3, 6, 13), "defghijk") << s;
}

TEST(Markers, PositionOnTheLeftBorder) {
  // 10 rows shown out of 50: the marker row as the view moves.
  struct Case {
    int view_row;
    int marker_row;  // screen row; the window's top border is row 2
  };
  const Case cases[] = {
      {0, 3},  // first inner row, never the corner
      {1, 4},  // any view but the first moves it off the first row
      {4, 4}, {20, 7}, {36, 11}, {39, 11}, {40, 12},  // the end of the buffer: last inner row
  };
  for (const Case& c : cases) {
    const Screen s = RunKit([&] {
      ScreenInit(0);
      const int16_t w = NumberedWindow(WIN_MARKERS);
      WinScroll(w, WIN_SCROLL_DOWN, c.view_row);
    });
    SCOPED_TRACE(testing::Message() << "view row " << c.view_row);
    for (int row = 3; row <= 12; ++row) {
      EXPECT_EQ(s.Text(row, 5, 5), row == c.marker_row ? "╬" : "║") << "row " << row << s;
    }
    EXPECT_EQ(s.Text(2, 5, 5), "╔");
    EXPECT_EQ(s.Text(13, 5, 5), "╚");
  }
}

TEST(Markers, PositionOnTheBottomBorder) {
  // 18 columns shown out of 40.
  struct Case {
    int view_col;
    int marker_col;  // screen column; the left border is column 5
  };
  const Case cases[] = {
      {0, 6},
      {1, 7},
      {11, 14},  // 18 * (1100 / 22) / 100 = 9
      {22, 23},  // the end: last inner column
  };
  for (const Case& c : cases) {
    const Screen s = RunKit([&] {
      ScreenInit(0);
      const int16_t w = NumberedWindow(WIN_MARKERS | 0x20);
      WinScroll(w, WIN_SCROLL_RIGHT, c.view_col);
    });
    SCOPED_TRACE(testing::Message() << "view column " << c.view_col);
    for (int col = 6; col <= 23; ++col) {
      EXPECT_EQ(s.Text(13, col, col), col == c.marker_col ? "┼" : "─") << "col " << col << s;
    }
  }
}

TEST(Markers, NoneWhenEverythingIsShownOrWithoutTheFlag) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    WinOpen(2, 5, 13, 24, nullptr, kBox | WIN_MARKERS, 10, 18, 1, ' ');
    const int16_t w = WinOpen(2, 40, 13, 59, nullptr, kBox, 50, 40, 1, ' ');
    WinScroll(w, WIN_SCROLL_DOWN, 20);
  });
  for (int row = 3; row <= 12; ++row) {
    EXPECT_EQ(s.Text(row, 5, 5), "║") << s;
    EXPECT_EQ(s.Text(row, 40, 40), "║") << s;
  }
  EXPECT_EQ(s.Text(13, 5, 24), "╚══════════════════╝") << s;
}

}  // namespace

namespace {

// A window far longer than the screen (a pick list of a long list): its
// rows are blank in its fill and blank colour wherever the view goes, text
// lands where it is written, and output that scrolls the whole contents
// (WIN_SCROLL at the last row) moves every row, written or not.
TEST(WinScroll, LongContentsAreBlankUntilWrittenWhereverTheViewGoes) {
  constexpr int kRows = 5000;
  int16_t w = -1;
  const Screen s = RunKit([&] {
    ScreenInit(0);
    w = WinOpen(2, 5, 13, 24, nullptr, kBox, kRows, 40, 1, '.');
    WinPutsAt(w, 4000, 0, "far");  // the view follows the cursor there
    ASSERT_EQ(WinScroll(w, WIN_SCROLL_UP, kRows), 0);
    ASSERT_EQ(WinScroll(w, WIN_SCROLL_DOWN, 3995), 0);
  });
  // View rows 3995-4004 on screen rows 3-12, columns 6-23.
  EXPECT_EQ(s.Text(3, 6, 23), std::string(18, '.')) << s;
  EXPECT_EQ(s.Text(8, 6, 23), "far" + std::string(15, '.')) << s;
  EXPECT_EQ(s.Attrs(3, 6, 7), s.Attrs(12, 6, 7)) << s;
  EXPECT_EQ(s.Attrs(8, 9, 10), s.Attrs(12, 9, 10)) << "after the text: blank colour\n" << s;

  const Screen scrolled = RunKit([&] {
    ScreenInit(0);
    w = WinOpen(2, 5, 13, 24, nullptr, kBox | WIN_SCROLL | WIN_CONTROL, kRows, 40, 1, '.');
    WinPutsAt(w, 10, 0, "ten");
    WinPutsAt(w, kRows - 1, 0, "last\n");  // the contents move up one row
    ASSERT_EQ(WinScroll(w, WIN_SCROLL_UP, kRows), 0);
    ASSERT_EQ(WinScroll(w, WIN_SCROLL_DOWN, 5), 0);
  });
  // View rows 5-14: "ten" is now at row 9, screen row 7.
  EXPECT_EQ(scrolled.Text(7, 6, 8), "ten") << scrolled;
  EXPECT_EQ(scrolled.Text(8, 6, 23), std::string(18, '.')) << scrolled;
}

// Video memory holds exactly the composite image.
void ExpectVideoShowsComposite(const char* where) {
  for (int i = 0; i < 2000; ++i) {
    const uint16_t cell = pc::Mem().RealRead16(winkit::video_segment, static_cast<uint16_t>(2 * i));
    if (cell != winkit::composite[i]) {
      ADD_FAILURE() << where << ": cell " << i / 80 << "," << i % 80 << " shows " << std::hex
                    << cell << ", the composite image has " << winkit::composite[i];
      return;
    }
  }
}

// The composite image is what composing every shown window again gives.
void ExpectCompositeIsComposed(const char* where) {
  std::vector<winkit::Cell> now(winkit::composite, winkit::composite + winkit::kScreenCells);
  winkit::Recompose();
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] != winkit::composite[i]) {
      ADD_FAILURE() << where << ": cell " << i / 80 << "," << i % 80 << " holds " << std::hex
                    << now[i] << ", composed again " << winkit::composite[i];
      return;
    }
  }
}

// A view that moves brings to video memory, one retrace-synchronised cell
// at a time, only the cells whose contents change: the digits of the row
// numbers that change, less those under a window above, and the moved
// scroll marker of a window that has markers.
TEST(WinScroll, AMovedViewRewritesOnlyTheCellsThatChange) {
  struct Step {
    int direction, count;
  };
  static constexpr Step kSteps[] = {
      {WIN_SCROLL_DOWN, 1},   // r00-r09 become r01-r10: the last digit, and r09 -> r10 two
      {WIN_SCROLL_DOWN, 0},   // the view stays
      {WIN_SCROLL_UP, 1},     // back
      {WIN_SCROLL_DOWN, 10},  // r00-r09 become r10-r19: the tens digit of each
  };
  struct Case {
    const char* name;
    bool window_above;  // over screen rows 5-7, columns 3-12: view rows 2-4 hidden
    unsigned flags;
    int waits[std::size(kSteps)];  // cells written at each step
  } const cases[] = {
      {"under a window", true, 0, {8, 0, 8, 7}},
      {"on top", false, 0, {11, 0, 11, 10}},
      // The marker of the left border moves from row 1 to 2 and back; at
      // view row 10 of 40 it stands at row 2 again.
      {"on top, with markers", false, WIN_MARKERS, {13, 0, 13, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int waits = 0;
    const Screen s = RunKit([&] {
      ScreenInit(0);
      ASSERT_EQ(VC_VIO, 2);
      const int16_t w = NumberedWindow(c.flags);
      if (c.window_above) WinOpen(5, 3, 7, 12, nullptr, kBox, 0, 0, 2, ' ');
      uint8_t last = 1;
      pc::CurrentMachine().SetPortReader(0x3DA, [&]() -> uint8_t {
        last ^= 1;
        if (last == 1) ++waits;  // a retrace begins: one cell may be written
        return last;
      });
      for (size_t i = 0; i < std::size(kSteps); ++i) {
        waits = 0;
        ASSERT_EQ(WinScroll(w, kSteps[i].direction, kSteps[i].count), 0);
        EXPECT_EQ(waits, c.waits[i])
            << "scroll " << kSteps[i].direction << " by " << kSteps[i].count;
        ExpectVideoShowsComposite("after a scroll");
        ExpectCompositeIsComposed("after a scroll");
      }
      // The view follows output below it.
      WinPutsAt(w, 30, 0, "r30!");
      ExpectVideoShowsComposite("after the view followed the cursor");
      ExpectCompositeIsComposed("after the view followed the cursor");
    });
    EXPECT_EQ(s.Text(12, 6, 9), "r30!") << s;
    EXPECT_EQ(s.Text(3, 6, 8), "r21") << s;
    if (c.window_above) {
      EXPECT_EQ(s.Text(5, 3, 12), "╔════════╗") << s;
    }
  }
}

}  // namespace
