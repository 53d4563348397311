// Writing text into windows: cursor placement, control characters, modes,
// word wrap, margins, the view that follows the cursor and covered cells.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RunKit;
using kit_test::Screen;

// Drives the window kit's text output through short scripted sessions and checks what they leave
// on the screen. Each session is a lambda given to RunKit, which starts with ScreenInit and then
// opens windows and writes; RunKit hands back a Screen holding characters, attributes and the
// hardware cursor. Kit state such as WinTable is checked or copied out inside the lambda. Two
// tests share a table runner for small control, wrap and margin cases, and the last one compares
// two ways of writing the same text.
constexpr unsigned kBox = WIN_BORDER | WIN_SHOWN;

// Rows and columns wrap by different rules. Column 25 in ten columns is two rows and column 5, so
// row 1 becomes row 3, which is past the end and goes to row 0. Row 7 of three also goes to row 0,
// not to 7 mod 3 = 1. Column -1 borrows from the row above, so 1,-1 becomes 0,9.
TEST(Cursor, PositionsWrapIntoTheContents) {
  struct Case {
    int virt_rows, virt_cols;
    int row, col;
    int expect_row, expect_col;
  };
  const Case cases[] = {
      {1, 34, 1, 1, 0, 1},                         // a row past the last goes to row 0
      {3, 10, 7, 2, 0, 2},  {3, 10, 0, 10, 1, 0},  // a column past the last goes on in the next row
      {3, 10, 1, 25, 0, 5},                        // ... and past the last row to row 0
      {3, 10, 1, -1, 0, 9},                        // negative columns wrap backwards
      {3, 10, -1, 4, 2, 4},                        // negative rows too
      {3, 10, 2, 9, 2, 9},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a session that stops at the ASSERT below, which leaves only the
    // lambda, still fails the comparisons.
    int16_t row = -1;
    int16_t col = -1;
    RunKit([&] {
      ScreenInit(0);
      // The window shows a single cell, so the wrapping has to come from the size of the contents
      // and not from the area on screen.
      const int16_t w = WinOpen(5, 5, 5, 5, nullptr, WIN_SHOWN, c.virt_rows, c.virt_cols, 1, ' ');
      ASSERT_EQ(WinSetCursor(w, c.row, c.col), 0);
      WinGetCursor(w, &row, &col);
    });
    SCOPED_TRACE(testing::Message()
                 << c.virt_rows << "x" << c.virt_cols << " at " << c.row << "," << c.col);
    EXPECT_EQ(row, c.expect_row);
    EXPECT_EQ(col, c.expect_col);
  }
}

// Row 1 does not exist in a window of one row, so the text wraps to row 0 but keeps column 1. The
// 14 characters land on screen columns 21-34, with a blank left on either side.
TEST(Cursor, NameLineAtRowOneOfAOneRowWindowLandsOnItsRow) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    ASSERT_GT(WinOpen(9, 20, 9, 53, nullptr, WIN_SHOWN, 0, 0, 3, ' '), 0);
    PutsAt(1, 1, "Word Processor", AttrDefault);
  });
  EXPECT_EQ(s.Text(9, 20, 35), " Word Processor ") << s;
}

// Expected positions add the window's corner, one for a border, and the cursor in the contents: 5
// + 1 + 2 = 8 and 10 + 1 + 3 = 14. The parked position 25,81 lies outside the 25 x 80 screen, so
// no cursor is seen.
TEST(Cursor, HardwareCursorFollowsTheCurrentWindowOrIsParked) {
  struct Case {
    const char* name;
    unsigned flags;
    int expect_row, expect_col;
  };
  const Case cases[] = {
      {"bordered with cursor", kBox | WIN_CURSOR, 5 + 1 + 2, 10 + 1 + 3},
      {"no border with cursor", WIN_SHOWN | WIN_CURSOR, 5 + 2, 10 + 3},
      {"without the cursor flag", kBox, 25, 81},
      {"hidden", WIN_BORDER | WIN_CURSOR, 25, 81},
  };
  for (const Case& c : cases) {
    const Screen s = RunKit([&] {
      ScreenInit(0);
      const int16_t w = WinOpen(5, 10, 15, 40, nullptr, c.flags, 0, 0, 1, ' ');
      WinSetCursor(w, 2, 3);
      // For shown windows WinSetCursor alone must move the hardware cursor; the hidden window asks
      // for the placement explicitly, so that parking is tested too.
      if ((c.flags & WIN_SHOWN) == 0) winkit::PlaceCursor();
    });
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.cursor_row, c.expect_row);
    EXPECT_EQ(s.cursor_col, c.expect_col);
  }
}

TEST(Cursor, WritingIntoAnotherWindowKeepsTheCurrentCursor) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    const int16_t other = WinOpen(1, 1, 3, 30, nullptr, WIN_SHOWN | WIN_CURSOR, 0, 0, 1, ' ');
    const int16_t current = WinOpen(10, 10, 15, 40, nullptr, kBox | WIN_CURSOR, 0, 0, 2, ' ');
    PutsAt(2, 4, "ab", AttrDefault);
    // The other window has the cursor flag as well, so only its not being current keeps the
    // hardware cursor out of it.
    WinPutsAt(other, 1, 0, "elsewhere");
    EXPECT_EQ(WinCurrent, current);
  });
  EXPECT_EQ(s.Text(2, 1, 9), "elsewhere") << s;
  // Writing "ab" from 2,4 leaves the cursor at 2,6 of the contents; the corner and the border make
  // that 10 + 1 + 2 = 13 and 10 + 1 + 6 = 17.
  EXPECT_EQ(s.cursor_row, 13);
  EXPECT_EQ(s.cursor_col, 17);
}

// Output into a three-row, twelve-column window without a border: the
// before writes, then_flags added, text at row 0 from text_col, then the
// after writes.
struct Write {
  int row;
  int col;
  const char* text;
};

// Each string in rows gives all twelve columns of a row, with '.' where nothing was written. Short
// cases rely on the order of the first members and the others on designated initialisers, which
// must also follow declaration order, so moving a member breaks the tables.
struct OutputCase {
  const char* name;
  unsigned flags;
  const char* text;
  const char* rows[3];
  int cr_mode = 1;
  std::vector<Write> before = {};
  unsigned then_flags = 0;
  int text_col = 0;
  std::vector<Write> after = {};
  int left_margin = -1;  // -1: as WinOpen left them
  int right_margin = -1;
};

void RunOutputCases(const OutputCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const OutputCase& c = cases[i];
    const Screen s = RunKit([&] {
      ScreenInit(0);
      // Set for every case, the default included, so that no result depends on the value the kit
      // holds after set-up.
      winkit::cr_mode = static_cast<int16_t>(c.cr_mode);
      const int16_t w = WinOpen(4, 20, 6, 31, nullptr, WIN_SHOWN | c.flags, 0, 0, 1, '.');
      ASSERT_GT(w, 0);
      // Zero is a usable margin, which is why a negative number marks a margin to be left alone.
      // The margins go straight into the record and so have to wait until WinOpen has filled it.
      if (c.left_margin >= 0) WinTable[w].left_margin = static_cast<int16_t>(c.left_margin);
      if (c.right_margin >= 0) WinTable[w].right_margin = static_cast<int16_t>(c.right_margin);
      for (const Write& b : c.before) PutsAt(b.row, b.col, b.text, AttrDefault);
      // Added only after the earlier writes, so those go in under the flags the window was opened
      // with; the text and the later writes then run with the extra ones. The OR keeps the flags
      // already set.
      WinTable[w].flags = static_cast<uint16_t>(WinTable[w].flags | c.then_flags);
      PutsAt(0, c.text_col, c.text, AttrDefault);
      for (const Write& a : c.after) PutsAt(a.row, a.col, a.text, AttrDefault);
    });
    SCOPED_TRACE(c.name);
    for (int row = 0; row < 3; ++row) {
      // Without a border, contents row 0 and column 0 are screen row 4 and column 20, so the rows
      // compare directly.
      EXPECT_EQ(s.Text(4 + row, 20, 31), c.rows[row]) << "row " << row << s;
    }
  }
}

// Tab stops are eight columns apart: after "A" the next is column 8. After "ABCDEFGH" it would be
// column 16, which in twelve columns is column 4 of the next row. In the last-row cases the third
// return leaves row 2: it either wraps to row 0, where "4" overwrites "1", or scrolls the contents
// up a row.
TEST(Output, ControlCharacters) {
  // The expected string with the two symbols is split into pieces because a hex escape takes in
  // every hex digit after it; joined up, the "B" and "C" would become part of the escapes.
  const OutputCase cases[] = {
      {"carriage return ends the line",
       WIN_CONTROL,
       "AB\rCD",
       {"AB..........", "CD..........", "............"}},
      {"carriage return only returns in mode 0",
       WIN_CONTROL,
       "AB\rC",
       {"CB..........", "............", "............"},
       0},
      {"line feed keeps the column",
       WIN_CONTROL,
       "AB\nC",
       {"AB..........", "..C.........", "............"}},
      {"tab goes to the next stop",
       WIN_CONTROL,
       "A\tB",
       {"A.......B...", "............", "............"}},
      {"tab past the last column goes on in the next row",
       WIN_CONTROL,
       "ABCDEFGH\tX",
       {"ABCDEFGH....", "....X.......", "............"}},
      {"backspace moves left",
       WIN_CONTROL,
       "AB\bC",
       {"AC..........", "............", "............"}},
      {"without the flag they are characters",
       0,
       "A\rB\tC",
       {"A\xE2\x99\xAA"
        "B\xE2\x97\x8B"
        "C.......",
        "............", "............"}},
      {"last row goes back to row 0",
       WIN_CONTROL,
       "1\r2\r3\r4",
       {"4...........", "2...........", "3..........."}},
      {"last row scrolls with the scroll flag",
       WIN_CONTROL | WIN_SCROLL,
       "1\r2\r3\r4",
       {"2...........", "3...........", "4..........."}},
      {"characters past the last column go on in the next row",
       0,
       "0123456789abcd",
       {"0123456789ab", "cd..........", "............"}},
  };
  RunOutputCases(cases, std::size(cases));
}

// A word moves down as soon as a character other than a blank fills the last usable column: "hello
// worlds" is exactly twelve long and still wraps, while a blank there stays. The cells the word
// leaves return to the fill. Margins count as usable columns: 2 to 7 hold six characters, and with
// 1 to 8 the "g" of "cdefg" reaches column 8 and takes its word along. The split in insert mode
// keeps "def" at column 3 and pushes "second" down a row.
TEST(Output, InsertModeMarginsAndWordWrap) {
  const OutputCase cases[] = {
      {"word wrap carries the word",
       WIN_WRAP,
       "hello worlds",
       {"hello ......", "worlds......", "............"}},
      {"a word from column 0 is left",
       WIN_WRAP,
       "abcdefghijklmn",
       {"abcdefghijkl", "mn..........", "............"}},
      {"blank in the last column does not wrap",
       WIN_WRAP,
       "hello world x",
       {"hello world ", "x...........", "............"}},
      {.name = "insert mode shifts the line",
       .flags = 0,
       .text = "XY",
       .rows = {"abXYcdef....", "k...........", "............"},
       .before = {{0, 0, "abcdef"}},
       .then_flags = WIN_INSERT,
       .text_col = 2,
       .after = {{1, 0, "k"}}},
      {.name = "carriage return in insert mode splits the line",
       .flags = WIN_CONTROL,
       .text = "\r",
       .rows = {"abc.........", "...def......", "second......"},
       .before = {{0, 0, "abcdef"}, {1, 0, "second"}},
       .then_flags = WIN_INSERT,
       .text_col = 3},
      {.name = "margins bound the text",
       .flags = WIN_MARGINS | WIN_CONTROL,
       .text = "abcdefgh\rij",
       .rows = {"..abcdef....", "..gh........", "..ij........"},
       .left_margin = 2,
       .right_margin = 7},
      {.name = "word wrap at the right margin",
       .flags = WIN_MARGINS | WIN_WRAP,
       .text = "ab cdefg h",
       .rows = {".ab ........", ".cdefg h....", "............"},
       .left_margin = 1,
       .right_margin = 8},
  };
  RunOutputCases(cases, std::size(cases));
}

// From 1,5: "a" is written, right skips a column, "b" lands at column 7 and up leads to "c" at
// 0,8. Two lefts put "d" at 0,7, and two downs put "e" at 2,8. Four ups from row 2 pass rows 1 and
// 0, wrap to row 2 and end at row 1, where "f" goes to column 9.
TEST(Output, CursorKeyCodesMoveTheCursor) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    const int16_t w = WinOpen(4, 20, 6, 31, nullptr, WIN_SHOWN | WIN_CONTROL, 0, 0, 1, '.');
    WinSetCursor(w, 1, 5);
    // The element type is spelled out because the list mixes character literals with key codes;
    // each goes to WinWriteCode as an int.
    for (int code :
         std::initializer_list<int>{'a', KEY_RIGHT, 'b', KEY_UP, 'c', KEY_LEFT, KEY_LEFT, 'd',
                                    KEY_DOWN, KEY_DOWN, 'e', KEY_UP, KEY_UP, KEY_UP, KEY_UP, 'f'}) {
      winkit::WinWriteCode(w, code, AttrDefault);
    }
  });
  EXPECT_EQ(s.Text(4, 20, 31), ".......dc...") << s;
  EXPECT_EQ(s.Text(5, 20, 31), ".....a.b.f..") << s;
  EXPECT_EQ(s.Text(6, 20, 31), "........e...") << s;
}

TEST(Output, ViewFollowsTheCursorInStepsOfEight) {
  struct Case {
    int written;   // characters written from column 0
    int view_col;  // expected first column shown
  };
  // Twenty columns are shown, and the cursor stands one past the text. At column 20 it leaves
  // columns 0-19, so the view moves to 8 and shows 8-27; column 28 moves it to 16. For 79 the next
  // step after 56 would be 64, but 80 - 20 = 60 is the last full view.
  const Case cases[] = {{19, 0}, {20, 8}, {27, 8}, {28, 16}, {75, 56}, {79, 60}};
  for (const Case& c : cases) {
    int16_t view = -1;
    const Screen s = RunKit([&] {
      ScreenInit(0);
      const int16_t w = WinOpen(4, 20, 6, 41, nullptr, kBox, 3, 80, 1, ' ');
      std::string text;
      // The letters repeat only after 26 columns, more than the 20 shown, so a view that is off by
      // a few columns shows different text.
      for (int i = 0; i < c.written; ++i) text += static_cast<char>('A' + i % 26);
      PutsAt(0, 0, text.c_str(), AttrDefault);
      view = WinTable[w].view_col;
    });
    SCOPED_TRACE(testing::Message() << c.written << " characters");
    EXPECT_EQ(view, c.view_col);
    std::string expected;
    for (int col = c.view_col; col < c.view_col + 20; ++col) {
      expected += col < c.written ? static_cast<char>('A' + col % 26) : ' ';
    }
    EXPECT_EQ(s.Text(5, 21, 40), expected) << s;
  }
}

// Moving left also leaves eight columns before the cursor: 36 - 8 = 28, and a negative result
// stops at 0.
TEST(Output, ViewFollowsLeftAndNarrowWindowsStepByOne) {
  RunKit([] {
    ScreenInit(0);
    const int16_t wide = WinOpen(4, 20, 6, 41, nullptr, kBox, 3, 80, 1, ' ');
    WinScroll(wide, WIN_SCROLL_RIGHT, 40);
    PutsAt(0, 35, "x", AttrDefault);  // cursor 36, left of the view at 40
    EXPECT_EQ(WinTable[wide].view_col, 28);
    PutsAt(1, 0, "y", AttrDefault);  // cursor 1: 1 - 8 is below 0
    EXPECT_EQ(WinTable[wide].view_col, 0);

    // Four inner columns are too few for steps of eight, so the view moves just enough to show the
    // cursor: at column 4 it shows 1-4, at column 5 it shows 2-5.
    const int16_t narrow = WinOpen(10, 10, 12, 15, nullptr, kBox, 3, 40, 1, ' ');
    PutsAt(0, 0, "abc", AttrDefault);
    EXPECT_EQ(WinTable[narrow].view_col, 0);
    PutsAt(0, 3, "d", AttrDefault);  // cursor 4, past four inner columns
    EXPECT_EQ(WinTable[narrow].view_col, 1);
    PutsAt(0, 4, "e", AttrDefault);
    EXPECT_EQ(WinTable[narrow].view_col, 2);
  });
}

// Three rows are shown. Row 6 becomes the bottom one, so the view starts at 6 - 2 = 4; row 1 then
// lies above the view and becomes its top row. Rows have no step of eight as columns do.
TEST(Output, ViewFollowsDownByTheLeastAmount) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    const int16_t w = WinOpen(4, 20, 8, 41, nullptr, kBox, 20, 0, 1, ' ');
    PutsAt(6, 0, "six", AttrDefault);
    EXPECT_EQ(WinTable[w].view_row, 4);
    PutsAt(1, 0, "one", AttrDefault);
    EXPECT_EQ(WinTable[w].view_row, 1);
  });
  EXPECT_EQ(s.Text(5, 21, 23), "one") << s;
  // This is contents row 3, which was never written; "six" is now below the view.
  EXPECT_EQ(s.Text(7, 21, 23), "   ") << s;
}

TEST(Output, CoveredCellsStayCoveredUntilTheWindowComesUp) {
  Screen covered;
  const Screen s = RunKit([&] {
    ScreenInit(0);
    const int16_t below = WinOpen(4, 10, 10, 40, nullptr, kBox, 0, 0, 1, ' ');
    WinOpen(6, 20, 12, 50, nullptr, kBox, 0, 0, 2, ' ');
    WinPutsAt(below, 2, 5, "hidden text here");  // columns 16-31 of row 7
    // Captured before the selection, since the Screen returned by RunKit shows only the state at
    // the end. The full text appearing afterwards proves that the covered part was stored in the
    // contents.
    covered = CaptureScreen();
    WinSelect(below);
  });
  EXPECT_EQ(covered.Text(7, 16, 20), "hidd║") << covered;
  EXPECT_EQ(covered.Text(7, 21, 31), std::string(11, ' ')) << covered;
  EXPECT_EQ(s.Text(7, 16, 31), "hidden text here") << s;
}

// Positions are screen positions here. "C" runs past the last cell of the screen and goes on at
// 0,0 without scrolling. "e" wraps to 4,0, where PutsHere continues from the cursor with the
// default 07 and not with the 1E of the call before.
TEST(Output, WithNoWindowTextGoesStraightToTheScreen) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    PutsAt(24, 78, "ABC", AttrDefault);
    PutsAt(3, 79, "de", 0x1E);
    PutsHere("f");
  });
  EXPECT_EQ(s.Text(24, 78, 79), "AB") << s;
  EXPECT_EQ(s.Text(0, 0, 0), "C") << s;
  EXPECT_EQ(s.Text(3, 79, 79), "d") << s;
  EXPECT_EQ(s.Text(4, 0, 1), "ef") << s;
  EXPECT_EQ(s.Attrs(4, 0, 1), "1E 07") << s;
  EXPECT_EQ(s.cursor_row, 4);
  EXPECT_EQ(s.cursor_col, 2);
}

// An attribute passed in applies to its own call only: after 4F and after 70 the next writes are
// back at the window's 0B. Column 24 was not written and shows that blanks have the same colour in
// this scheme.
TEST(Output, AttributesOfWrittenText) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    ASSERT_GT(WinOpen(4, 20, 6, 31, nullptr, WIN_SHOWN, 0, 0, 3, ' '), 0);
    PutsAt(0, 0, "a", AttrDefault);
    PutsAt(0, 1, "b", 0x4F);
    PutsAtNormal(0, 2, "c");
    PutsHere("d");
    WinPutsAtAttr(WinCurrent, 1, 0, "e", 0x70);
    WinPutsAt(WinCurrent, 1, 1, "f");
  });
  EXPECT_EQ(s.Text(4, 20, 23), "abcd") << s;
  EXPECT_EQ(s.Attrs(4, 20, 24), "0B 4F 0B 0B 0B") << s;
  EXPECT_EQ(s.Attrs(5, 20, 21), "70 0B") << s;
}

// Text is written in runs of plain characters where it can be; whatever
// the window, the result must be what writing it one code at a time gives:
// the same screen, contents, cursor and view.
TEST(Output, TextInOneGoEqualsTextCodeByCode) {
  struct Case {
    const char* name;
    unsigned flags;
    int virt_rows, virt_cols;
    int row, col;
    const char* text;
    int scroll_right = 0;
    int left_margin = -1;
    bool covered = false;
    int16_t rebound_right = 0;  // a printable character bound to cursor right
  };
  // The cases aim at the places where a run of characters has to be cut or given up. From 1,5 in
  // twelve columns, seven characters of the first text fit row 1 and ten go on in row 2. Sixteen
  // characters from column 15 move the view twice, to 8 at cursor 20 and to 16 at cursor 28.
  const Case cases[] = {
      {"hidden, crossing the right edge", WIN_BORDER, 4, 12, 1, 5, "Application 00001"},
      {"hidden, from the last column", WIN_BORDER, 4, 12, 0, 11, "abc"},
      {"shown, inside the view", kBox, 4, 40, 1, 2, "Application"},
      {"shown, crossing the view's right edge", kBox, 4, 80, 0, 15, "ABCDEFGHIJKLMNOP"},
      {"shown, starting left of the view", kBox, 4, 80, 0, 2, "left", 40},
      {"shown, starting below the view", kBox, 40, 40, 30, 0, "below"},
      {"control codes inside the text", kBox | WIN_CONTROL, 4, 20, 0, 0, "ab\rcd\tef\ngh"},
      {"a printable control key", kBox | WIN_CONTROL, 4, 20, 0, 0, "axbxc", 0, -1, false, 'x'},
      {"before the left margin", kBox | WIN_MARGINS, 4, 20, 0, 0, "margin text", 0, 4},
      {"insert mode", kBox | WIN_INSERT, 4, 20, 0, 3, "ins"},
      {"word wrap", kBox | WIN_WRAP, 4, 12, 0, 0, "hello worlds again"},
      {"partly covered", kBox, 4, 40, 1, 0, "under the other window", 0, -1, true},
  };
  // The contents are compared as well as the screen, because hidden windows and cells outside the
  // view or under another window would hide a difference.
  struct Result {
    Screen screen;
    std::vector<winkit::Cell> contents;
    int cursor_row = 0, cursor_col = 0, view_row = 0, view_col = 0;
  };
  const auto run = [](const Case& c, bool code_by_code) {
    Result r;
    r.screen = RunKit([&] {
      ScreenInit(0);
      // With "x" bound to cursor right, "axbxc" puts its letters at columns 0, 2 and 4, so being
      // printable is not enough for a character to belong to a plain run.
      if (c.rebound_right != 0) KeyCursorRight = c.rebound_right;
      const int16_t w = WinOpen(4, 20, 8, 41, nullptr, c.flags, c.virt_rows, c.virt_cols, 1, '.');
      ASSERT_GT(w, 0);
      // The second window is made current while the text still goes to the first, and it covers
      // the middle of the row, leaving text visible on both sides.
      if (c.covered) WinSelect(WinOpen(3, 30, 7, 35, nullptr, kBox, 0, 0, 2, ' '));
      if (c.scroll_right > 0) WinScroll(w, WIN_SCROLL_RIGHT, c.scroll_right);
      if (c.left_margin >= 0) WinTable[w].left_margin = static_cast<int16_t>(c.left_margin);
      WinRecord& rec = WinTable[w];
      // Assigned after the scroll, because WinScroll pulls the cursor into the view and would turn
      // column 2 into 40. Writing the fields directly leaves the view alone, so the text can start
      // outside it.
      rec.cursor_row = c.row;
      rec.cursor_col = static_cast<int16_t>(c.col);
      if (code_by_code) {
        for (const char* p = c.text; *p != '\0'; ++p) {
          // The cast keeps bytes above 127 from becoming negative codes where char is signed.
          winkit::WinWriteCode(w, static_cast<uint8_t>(*p), AttrDefault);
        }
        winkit::PlaceCursor();
      } else {
        winkit::WinWriteText(w, c.text, AttrDefault);
      }
      // The copy below also reads rows the text never reached, so all of them are made ready
      // first.
      winkit::ReadyRows(rec, 0, rec.virt_rows);
      r.contents.assign(rec.contents, rec.contents + rec.virt_rows * rec.virt_cols);
      r.cursor_row = rec.cursor_row;
      r.cursor_col = rec.cursor_col;
      r.view_row = rec.view_row;
      r.view_col = rec.view_col;
    });
    return r;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both results come from sessions with the same set-up, and only their equality is checked;
    // what the text should look like is left to the tests above.
    const Result one_go = run(c, false);
    const Result by_code = run(c, true);
    EXPECT_EQ(one_go.screen, by_code.screen) << one_go.screen << by_code.screen;
    EXPECT_EQ(one_go.contents, by_code.contents);
    EXPECT_EQ(one_go.cursor_row, by_code.cursor_row);
    EXPECT_EQ(one_go.cursor_col, by_code.cursor_col);
    EXPECT_EQ(one_go.view_row, by_code.view_row);
    EXPECT_EQ(one_go.view_col, by_code.view_col);
  }
}

}  // namespace
