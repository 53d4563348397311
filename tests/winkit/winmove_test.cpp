// Moving and sizing the current window with the move key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RunKit;
using kit_test::Screen;

// The corners of a window, inclusive on all four sides. The comparison and the output operator
// below let EXPECT_EQ compare two of them and print both on failure.
struct Rect {
  int top, left, bottom, right;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << r.top << "," << r.left << " - " << r.bottom << "," << r.right;
}

Rect RectOf(int16_t w) {
  return {WinTable[w].top, WinTable[w].left, WinTable[w].bottom, WinTable[w].right};
}

struct MoveCase {
  const char* keys;  // after the window is open; must end with "x"
  Rect start;
  int virt_rows, virt_cols;
  Rect expected;
};

// One KeyGet call does the whole job: it handles the move key itself, uses up the keys of move
// mode and returns the first ordinary key after it. That is why the key strings end with "x", and
// why the rectangle can be read as soon as KeyGet returns.
void RunMoveCases(const MoveCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const MoveCase& c = cases[i];
    Rect result{};
    int16_t key = 0;
    const Screen s = RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = WinOpen(c.start.top, c.start.left, c.start.bottom, c.start.right, "T",
                                    WIN_BORDER | WIN_SHOWN, c.virt_rows, c.virt_cols, 1, '.');
          key = KeyGet();
          result = RectOf(w);
        },
        c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(result, c.expected);
    // The window is drawn at its new place and nowhere else.
    EXPECT_EQ(s.Text(c.expected.top, c.expected.left, c.expected.left), "╔") << s;
    EXPECT_EQ(s.Text(c.expected.bottom, c.expected.right, c.expected.right), "╝") << s;
    // Sizing keeps the top left corner, so the old corner is checked only when the window has
    // moved.
    if (c.expected.top != c.start.top || c.expected.left != c.start.left) {
      EXPECT_NE(s.Text(c.start.top, c.start.left, c.start.left), "╔") << s;
    }
    // The prompt stood in row 24 and must be gone. Columns under the window are skipped, because a
    // window moved or grown to the bottom edge has its border there.
    for (int col = 0; col < 80; ++col) {
      const bool in_window = col >= c.expected.left && col <= c.expected.right;
      if (!in_window) {
        EXPECT_EQ(s.Text(24, col, col), " ") << "prompt left behind" << s;
      }
    }
  }
}

TEST(MoveMode, ArrowsMoveAndEnterEscOrTheMoveKeyKeepThePlace) {
  // The window keeps its size and stops at the screen's edges. In the fifth case it is 6 rows by
  // 21 columns, so the lowest top is 24 - 5 = 19 and the rightmost left is 79 - 20 = 59.
  const MoveCase cases[] = {
      {"{F2}{Right*3}{Down*2}{Enter}x", {5, 10, 10, 30}, 0, 0, {7, 13, 12, 33}},
      {"{F2}{Right*3}{Down*2}{Esc}x", {5, 10, 10, 30}, 0, 0, {7, 13, 12, 33}},
      {"{F2}{Left}{Up*4}{F2}x", {5, 10, 10, 30}, 0, 0, {1, 9, 6, 29}},
      {"{F2}{Up*3}{Left*3}{Enter}x", {1, 1, 5, 20}, 0, 0, {0, 0, 4, 19}},  // stops at the edge
      {"{F2}{Down*30}{Right*80}{Enter}x", {5, 10, 10, 30}, 0, 0, {19, 59, 24, 79}},
      {"{F2}a{Home}{Tab}{Right}{Enter}x",
       {5, 10, 10, 30},
       0,
       0,
       {5, 11, 10, 31}},  // others ignored
  };
  RunMoveCases(cases, std::size(cases));
}

TEST(SizeMode, SizesWithinTheVirtualSizeAndTheScreen) {
  // The virtual size counts inner cells, so the border adds 2: 8 rows end at 5 + 10 - 1 = 14 and
  // 25 columns at 10 + 27 - 1 = 36. In the last case the first Up lifts the bottom from 10 to 9,
  // and the second moves the whole window up one row, to 4-8.
  const MoveCase cases[] = {
      // No virtual size: the window cannot grow.
      {"{F2}{End}{Right*5}{Down*5}{Enter}x", {5, 10, 10, 30}, 0, 0, {5, 10, 10, 30}},
      // Grows up to the virtual size (8 x 25 inner cells).
      {"{F2}{End}{Right*10}{Down*10}{Enter}x", {5, 10, 10, 30}, 8, 25, {5, 10, 14, 36}},
      // Grows only to the screen's edge.
      {"{F2}{End}{Down*30}{Enter}x", {15, 10, 20, 30}, 50, 0, {15, 10, 24, 30}},
      // Shrinks to one inner row and column.
      {"{F2}{End}{Up*10}{Left*30}{Enter}x", {5, 10, 10, 30}, 0, 0, {5, 10, 7, 12}},
      // End switches back to moving.
      {"{F2}{End}{Up}{End}{Up}{Enter}x", {5, 10, 10, 30}, 0, 0, {4, 10, 8, 30}},
  };
  RunMoveCases(cases, std::size(cases));
}

// At file level because the key filter is a plain function and cannot capture a local. It outlives
// a test, so the test clears it first.
std::vector<Screen> seen;
int16_t Snapshot(int16_t key) {
  seen.push_back(CaptureScreen());
  // Handing the key back unchanged lets move mode go on as if no filter were set.
  return key;
}

TEST(MoveMode, PromptAndFrameWhileMoving) {
  seen.clear();
  RunKit(
      [] {
        ScreenInit(0);
        WinOpen(5, 10, 10, 30, nullptr, WIN_BORDER | WIN_SHOWN, 0, 0, 3, ' ');
        KeySetFilter(Snapshot);
        KeyGet();
      },
      "{F2}{Right}{End}{Enter}x");
  // One picture per key: F2, Right, End, Enter and x. The filter sees a key before it takes
  // effect, so seen[2], taken when End arrives, shows the result of Right, and seen[3] the result
  // of End.
  ASSERT_EQ(seen.size(), 5u);
  // While moving: the prompt on row 24 from column 3, a single-line frame in
  // the window's border attribute one column to the right of the window.
  const Screen& moving = seen[2];
  EXPECT_EQ(moving.Text(24, 3, 74),
            " Use Arrows to Move Window -- Press End to Change Size -- Return to Quit")
      << moving;
  // The window itself is still drawn at column 10 while the frame has gone on to columns 11-31;
  // the window follows when move mode ends.
  EXPECT_EQ(moving.Text(5, 10, 31), "╔┌───────────────────┐") << moving;
  EXPECT_EQ(moving.Attrs(5, 11, 11), "1F") << moving;
  EXPECT_EQ(moving.Text(10, 31, 31), "┘") << moving;
  const Screen& sizing = seen[3];
  EXPECT_EQ(sizing.Text(24, 3, 74),
            " Use Arrows to Change Size -- Press End to Move Window -- Return to Quit")
      << sizing;
}

TEST(MoveMode, FixedOrHiddenWindowsAreLeftAlone) {
  struct Case {
    const char* name;
    unsigned flags;
  };
  const Case cases[] = {
      {"fixed", WIN_BORDER | WIN_SHOWN | WIN_FIXED},
      {"hidden", WIN_BORDER},
  };
  for (const Case& c : cases) {
    Rect result{};
    int16_t key = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          const int16_t w = WinOpen(5, 10, 10, 30, nullptr, c.flags, 0, 0, 3, ' ');
          key = KeyGet();
          result = RectOf(w);
        },
        "{F2}{Right}");
    SCOPED_TRACE(c.name);
    // The move key is swallowed; the next key is an ordinary one.
    EXPECT_EQ(key, KEY_RIGHT);
    // The brackets around Rect are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(result, (Rect{5, 10, 10, 30}));
  }
}

TEST(MoveMode, ViewStartsAgainAtTheTopLeftAndFollowsTheCursor) {
  // Starts at -1, so that the 0 expected below must have been read from the window.
  int32_t view_row = -1;
  int16_t view_col = -1;
  int16_t current = 0;
  int16_t w = 0;
  const Screen s = RunKit(
      [&] {
        ScreenInit(0);
        WinOpen(1, 1, 3, 10, nullptr, WIN_BORDER | WIN_SHOWN, 0, 0, 1, ' ');
        w = WinOpen(5, 10, 10, 30, nullptr, WIN_BORDER | WIN_SHOWN, 40, 60, 2, ' ');
        PutsAt(0, 0, "top", AttrDefault);
        WinScroll(w, WIN_SCROLL_DOWN, 20);
        WinScroll(w, WIN_SCROLL_RIGHT, 20);
        // Row 1, column 2 lies inside the first 4 rows and 19 columns of the contents, so
        // following the cursor leaves the view at its start.
        WinSetCursor(w, 1, 2);
        KeyGet();
        view_row = WinTable[w].view_row;
        view_col = WinTable[w].view_col;
        current = WinCurrent;
      },
      "{F2}{Down}{Enter}x");
  EXPECT_EQ(view_row, 0);
  EXPECT_EQ(view_col, 0);
  EXPECT_EQ(current, w);
  // Down moved the top to row 6, so inner row 0 is screen row 7; "top" is visible there only if
  // the view went back from its scrolled position.
  EXPECT_EQ(s.Text(7, 11, 13), "top") << s;
}

}  // namespace
