// Opening and closing effects end in the same screen as no effect.
#include <gtest/gtest.h>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RunKit;
using kit_test::Screen;

// The screen at four moments of one run, so that a run with an effect can be compared step by step
// with a run without.
struct Shots {
  Screen opened, hidden, shown, closed;
};

// A patterned background, a window under the one with the effect, and the
// window itself opened, hidden, shown again and closed.
Shots RunEffect(unsigned effect, int top, int left, int bottom, int right) {
  Shots shots;
  RunKit([&] {
    ScreenInit(0);
    for (int row = 0; row < 25; ++row) {
      PutsAt(row, 0,
             "The quick brown fox jumps over the lazy dog. 0123456789 ABCDEFGHIJKLMNOPQRSTUV",
             0x13);
    }
    // Overlaps most of the tested rectangles, so hiding the upper window has to bring back another
    // window's cells as well as the background. It stays open through all four captures.
    WinOpen(3, 30, 15, 60, "under", WIN_BORDER | WIN_SHOWN, 0, 0, 2, ' ');
    PutsAt(2, 2, "beneath", AttrDefault);
    const int16_t w =
        WinOpen(top, left, bottom, right, "effect", WIN_BORDER | WIN_SHOWN | effect, 0, 0, 5, ' ');
    // Written once, before the first capture, so the window must bring its contents back by itself
    // when it is shown again.
    PutsAt(1, 1, "contents", AttrDefault);
    shots.opened = CaptureScreen();
    WinHide(w);
    shots.hidden = CaptureScreen();
    WinShow(w);
    shots.shown = CaptureScreen();
    WinClose(w);
    shots.closed = CaptureScreen();
  });
  return shots;
}

TEST(Effects, EveryEffectEndsLikeNoEffect) {
  struct Case {
    unsigned effect;
    int top, left, bottom, right;
  };
  // The sizes run from the full 25 by 80 screen down to 3 by 3, where the border leaves a single
  // inner cell. Others touch the bottom right corner or have one inner row.
  const Case cases[] = {
      {WIN_EXPLODE, 5, 10, 20, 70}, {WIN_GROW, 5, 10, 20, 70}, {WIN_ROLL, 5, 10, 20, 70},
      {WIN_EXPLODE, 0, 0, 24, 79},  {WIN_GROW, 0, 0, 24, 79},  {WIN_ROLL, 0, 0, 24, 79},
      {WIN_EXPLODE, 8, 40, 10, 42}, {WIN_GROW, 8, 40, 10, 42}, {WIN_ROLL, 8, 40, 10, 42},
      {WIN_EXPLODE, 2, 3, 9, 33},   {WIN_GROW, 12, 1, 14, 78}, {WIN_ROLL, 20, 50, 24, 79},
  };
  for (const Case& c : cases) {
    // The baseline uses the same rectangle, so clipping of "contents" in small windows affects
    // both runs alike.
    const Shots plain = RunEffect(0, c.top, c.left, c.bottom, c.right);
    const Shots with = RunEffect(c.effect, c.top, c.left, c.bottom, c.right);
    SCOPED_TRACE(testing::Message()
                 << "effect " << std::hex << c.effect << std::dec << " at " << c.top << ","
                 << c.left << " - " << c.bottom << "," << c.right);
    EXPECT_EQ(with.opened, plain.opened);
    EXPECT_EQ(with.hidden, plain.hidden);
    EXPECT_EQ(with.shown, plain.shown);
    EXPECT_EQ(with.closed, plain.closed);
  }
  // And the plain run really shows and removes the window.
  const Shots plain = RunEffect(0, 5, 10, 20, 70);
  // Without these checks the comparisons would also pass if no window were ever drawn. Row 1,
  // column 1 inside the border of a window at 5,10 is screen row 7, column 12.
  EXPECT_EQ(plain.opened.Text(7, 12, 19), "contents") << plain.opened;
  // Columns 12 to 19 lie left of the "under" window, so the background text shows there again.
  EXPECT_EQ(plain.hidden.Text(7, 12, 19), "own fox ") << plain.hidden;
  EXPECT_EQ(plain.closed, plain.hidden);
}

}  // namespace
