// The message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RecordDisplayOutput;
using kit_test::RunKit;
using kit_test::Screen;

// Opens message boxes with scripted keys and checks their place, colours, beeps and refusal. A key
// filter stores the screen in this list each time a key arrives, which is the one moment when the
// box can be seen, since MessageBox returns only after it is closed. Each test or case that uses
// the filter clears the list before its run. Some cases leave a key unread and fetch it with
// KeyGet, to show how many keys the box took.
std::vector<Screen> seen;

// A filter that keeps the screen as it was when each key arrived.
int16_t Snapshot(int16_t key) {
  seen.push_back(CaptureScreen());
  return key;
}

TEST(MessageBox, PlacedFromTheCursorAndKeptOnTheScreen) {
  struct Case {
    int cursor_row, cursor_col;
    const char* title;
    const char* message;
    int top, left, bottom, right;
  };
  // A box is four columns wider than the longest of title, message and the 21 characters of the
  // ESC line: 21 + 4 = 25, 36 + 4 = 40, 29 + 4 = 33. It opens at the cursor and is moved back to
  // fit: from row 23, column 70 its four rows go up to 21 and its 25 columns start at 80 - 25 =
  // 55.
  const Case cases[] = {
      {5, 10, "ERROR", "Edit buffer is full", 5, 10, 8, 34},
      {23, 70, "ERROR", "Edit buffer is full", 21, 55, 24, 79},
      {2, 0, "ERROR", "Edit buffer too full to insert scrap", 2, 0, 5, 39},
      {0, 60, "A rather long title for a box", "short", 0, 47, 3, 79},
  };
  for (const Case& c : cases) {
    seen.clear();
    Screen before;
    const Screen after = RunKit(
        [&] {
          ScreenInit(0);
          // The cursor is set directly in the kit's state, because the box takes its place from
          // there and not from an argument.
          winkit::cursor_row = static_cast<int16_t>(c.cursor_row);
          winkit::cursor_col = static_cast<int16_t>(c.cursor_col);
          before = CaptureScreen();
          KeySetFilter(Snapshot);
          EXPECT_EQ(MessageBox(c.title, c.message), 0);
        },
        "{Esc}");
    SCOPED_TRACE(testing::Message() << "cursor " << c.cursor_row << "," << c.cursor_col);
    ASSERT_EQ(seen.size(), 1u);
    const Screen& box = seen[0];
    const int width = c.right - c.left;
    EXPECT_EQ(box.Text(c.top, c.left, c.left), "╔") << box;
    EXPECT_EQ(box.Text(c.bottom, c.right, c.right), "╝") << box;
    if (c.left > 0) {
      EXPECT_EQ(box.Text(c.top, c.left - 1, c.left - 1), " ") << box;
    }
    // A box moved up to fit ends on row 24, and there is no row below it to look at.
    if (c.bottom < 24) {
      EXPECT_EQ(box.Text(c.bottom + 1, c.left, c.left), " ") << box;
    }
    // For the first case the width is 24 and the message has 19 characters, so the start is 10 + 1
    // + (24 - 2 - 19) / 2 + 1 = 13, with the half dropped.
    const int message_col =
        c.left + 1 + (width - 2 - static_cast<int>(std::string(c.message).size())) / 2 + 1;
    EXPECT_EQ(box.Text(c.top + 1, message_col,
                       message_col + static_cast<int>(std::string(c.message).size()) - 1),
              c.message)
        << box;
    // The ESC line is centred with its two blanks, 23 in all. At width 24 the division gives 0 and
    // the text starts two columns right of the frame's left edge.
    const int press_col = c.left + 1 + (width - 23) / 2 + 1;
    EXPECT_EQ(box.Text(c.top + 2, press_col, press_col + 20), "Press ESC to continue") << box;
    // Only the characters are compared here, not the attributes.
    EXPECT_EQ(after.chars, before.chars) << after;
  }
}

TEST(MessageBox, RedColours) {
  seen.clear();
  RunKit(
      [] {
        ScreenInit(0);
        winkit::cursor_row = 5;
        winkit::cursor_col = 10;
        KeySetFilter(Snapshot);
        MessageBox("ERROR", "Edit buffer is full");
      },
      "{Esc}");
  ASSERT_EQ(seen.size(), 1u);
  const Screen& box = seen[0];
  EXPECT_EQ(box.Text(5, 10, 34), "╔═════════ERROR═════════╗") << box;
  EXPECT_EQ(box.Attrs(5, 10, 10), "4E") << box;  // border: red, bright brown
  EXPECT_EQ(box.Attrs(5, 20, 20), "4E") << box;  // title
  EXPECT_EQ(box.Text(6, 11, 33), "  Edit buffer is full  ") << box;
  EXPECT_EQ(box.Attrs(6, 11, 14), "40 40 4F 4F") << box;  // blank, then bright white text
  EXPECT_EQ(box.Text(7, 11, 33), " Press ESC to continue ") << box;
}

TEST(MessageBox, BeepsBeforeEveryKeyUntilEsc) {
  struct Case {
    bool beeping;
    const char* keys;
    size_t reads;
  };
  // The number is the count of keys up to and including Esc. The z after it must be left for the
  // caller.
  const Case cases[] = {
      {true, "ab{Enter}{F4}{Esc}z", 5},
      {true, "{Esc}z", 1},
      {false, "x{Esc}z", 2},
  };
  for (const Case& c : cases) {
    seen.clear();
    std::string output;
    int16_t next = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          RecordDisplayOutput(&output);
          BeepMode(c.beeping ? 1 : 0);
          KeySetFilter(Snapshot);
          EXPECT_EQ(MessageBox("ERROR", "Edit buffer is full"), 0);
          next = KeyGet();
        },
        c.keys);
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(next, 'z');
    // The filter also sees the z that KeyGet reads afterwards, hence one more screen than the box
    // had keys.
    ASSERT_EQ(seen.size(), c.reads + 1);
    // One bell goes out for each key the box reads, the Esc included. The later read of z adds
    // none, so the beep belongs to the box and not to key reading.
    EXPECT_EQ(output, std::string(c.beeping ? c.reads : 0, '\a'));
    // The box is there for every key up to Esc.
    for (size_t i = 0; i < c.reads; ++i) {
      EXPECT_EQ(seen[i].Text(2, 2, 22), "Press ESC to continue") << seen[i];
    }
  }
}

TEST(MessageBox, RefusedWhenItsWindowCannotOpen) {
  int16_t result = 0;
  int16_t next = 0;
  RunKit(
      [&] {
        ScreenInit(0);
        // These windows of one cell each use up what the kit can open, so the box finds no room
        // for its own.
        for (int i = 0; i < 51; ++i) WinOpen(0, 0, 0, 0, nullptr, 0, 0, 0, -1, ' ');
        result = MessageBox("ERROR", "Edit buffer is full");
        next = KeyGet();
      },
      "{Esc}");
  EXPECT_EQ(result, -1);
  // Esc is still waiting after the refusal, so a caller must not take a return from MessageBox as
  // proof that the user saw the text.
  EXPECT_EQ(next, KEY_ESC);  // no key was read
}

}  // namespace
