// Display set-up: display types, video modes, scheme blocks, clearing or
// keeping the screen, the retrace wait and the fatal-error exit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/machine.h"
#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::Display;
using kit_test::RunKit;
using kit_test::Screen;

// Standard output of a death-test child goes to its standard error, where
// the death test looks for the expected text.
void StdoutToStderr() { std::freopen("/dev/stderr", "w", stdout); }

// Only the plain colour display gets mode 2, the one that waits for the retrace; the others get
// mode 1. The EGA monochrome display has the segment and port of a colour display but monochrome
// schemes, so the schemes cannot be chosen from the segment.
TEST(ScreenInit, EachDisplayTypeSetsModeSegmentPortAndSchemes) {
  struct Case {
    Display display;
    int16_t type;
    int16_t mode;
    uint16_t segment;
    uint16_t port;
    bool monochrome_schemes;
  };
  const Case cases[] = {
      {Display::kColour, 1, 2, 0xB800, 0x3DA, false},
      {Display::kMonochrome, 0, 1, 0xB000, 0x3BA, true},
      {Display::kEgaColour, -2, 1, 0xB800, 0x3DA, false},
      {Display::kEgaMonochrome, -1, 1, 0xB800, 0x3DA, true},
  };
  for (const Case& c : cases) {
    // None of these starting values is expected by a case, so a value that was never read from the
    // kit fails.
    int16_t type = 99;
    int16_t mode = 0;
    uint16_t segment = 0;
    uint16_t port = 0;
    int16_t scheme3_border = 0;
    int16_t scheme9_edited = 0;
    RunKit(
        [&] {
          ScreenInit(0);
          type = DisplayType();
          mode = VC_VIO;
          segment = winkit::video_segment;
          port = winkit::status_port;
          scheme3_border = SchemeTable[3][SLOT_BORDER];
          scheme9_edited = SchemeTable[9][SLOT_EDITED];
        },
        "", c.display);
    SCOPED_TRACE(testing::Message() << "display type expected " << c.type);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(segment, c.segment);
    EXPECT_EQ(port, c.port);
    // One slot from each of two schemes is enough to tell the sets apart: 0F against 1F, and 70
    // against 60.
    EXPECT_EQ(scheme3_border, c.monochrome_schemes ? 0x0F : 0x1F);
    EXPECT_EQ(scheme9_edited, c.monochrome_schemes ? 0x70 : 0x60);
  }
}

// Fills video memory with a pattern before the kit starts.
void PaintPattern() {
  pc::Memory& mem = pc::Mem();
  // 2000 cells are 25 rows of 80, two bytes each, with the character in the low byte and the
  // attribute in the high one. Cell 0 becomes 1E61, an "a" in 1E. This runs before ScreenInit and
  // so uses the segment the kit holds at that point.
  for (int i = 0; i < 2000; ++i) {
    mem.RealWrite16(winkit::video_segment, static_cast<uint16_t>(2 * i),
                    static_cast<uint16_t>(0x1E00 | ('a' + i % 26)));
  }
}

// The pattern and the cursor at 12,40 make sure that blanks in 07 and a cursor at 0,0 come from
// ScreenInit and were not there already.
TEST(ScreenInit, ClearingLeavesBlanksAndCursorAtTopLeft) {
  const Screen s = RunKit([] {
    PaintPattern();
    winkit::BiosSetCursor(12, 40);
    ScreenInit(0);
  });
  for (int row = 0; row < 25; ++row) {
    ASSERT_EQ(s.Text(row), std::string(80, ' ')) << s;
    ASSERT_EQ(s.Attrs(row, 0, 0), "07") << s;
  }
  EXPECT_EQ(s.cursor_row, 0);
  EXPECT_EQ(s.cursor_col, 0);
}

TEST(ScreenInit, KeepingTheScreenMakesItTheBackground) {
  Screen before;
  const Screen after = RunKit([&] {
    PaintPattern();
    ScreenInit(1);
    // Taken after set-up and before the window opens, so the comparison covers just what opening
    // and closing a window leaves behind.
    before = CaptureScreen();
    const int16_t w = WinOpen(5, 5, 10, 40, "kept", WIN_BORDER | WIN_SHOWN, 0, 0, 1, ' ');
    ASSERT_GT(w, 0);
    WinClose(w);
  });
  EXPECT_EQ(after.chars, before.chars) << after;
  EXPECT_EQ(after.attrs, before.attrs) << after;
  // Without this check a set-up that cleared the screen would pass too, as both captures would be
  // equally blank.
  EXPECT_EQ(after.Text(0, 0, 3), "abcd");
}

// The wait has two stages: it reads until the port shows "not in retrace", then until it shows "in
// retrace". The values 1, 1, 1, 0 end the first stage and 0, 1 the second, which makes six reads
// for one cell. A retrace already under way does not count, since little of it may be left.
TEST(VideoMode, RetraceModeWritesEachCellOnlyAfterARetraceBegins) {
  // The status port shows "in retrace" three times, then "not", then
  // "in retrace" again: a cell may be written only after that last read.
  std::vector<uint8_t> pattern = {1, 1, 1, 0, 0, 1};
  int reads = 0;
  bool written_early = false;
  RunKit([&] {
    ScreenInit(0);
    ASSERT_EQ(VC_VIO, 2);
    // Installed after ScreenInit, so reads made during set-up are not counted.
    pc::CurrentMachine().SetPortReader(0x3DA, [&]() -> uint8_t {
      // Looks at the first cell before each answer, the last one included, so a character written
      // ahead of the sixth read is noticed.
      if (pc::Mem().RealRead8(0xB800, 0) == 'Q') written_early = true;
      // Once the pattern is used up the answers alternate, so any further wait would end and show
      // up in the count instead of looping for ever.
      const uint8_t v = reads < static_cast<int>(pattern.size())
                            ? pattern[static_cast<size_t>(reads)]
                            : static_cast<uint8_t>(reads & 1);
      ++reads;
      return v;
    });
    PutsAt(0, 0, "Q", AttrDefault);
    EXPECT_EQ(pc::Mem().RealRead8(0xB800, 0), 'Q');
  });
  EXPECT_FALSE(written_early);
  EXPECT_EQ(reads, 6);
}

TEST(VideoMode, BlockModeDoesNotWaitForTheDisplay) {
  int reads = 0;
  const Screen s = RunKit(
      [&] {
        ScreenInit(0);
        ASSERT_EQ(VC_VIO, 1);
        // The answer changes with each read, so a wait made by mistake would finish and be counted
        // rather than hang the test.
        pc::CurrentMachine().SetPortReader(0x3BA, [&]() -> uint8_t { return ++reads & 1; });
        PutsAt(3, 4, "mono", AttrDefault);
      },
      "", Display::kMonochrome);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(s.Text(3, 4, 7), "mono") << s;
}

TEST(VideoModeDeath, AnyOtherModeIsFatal) {
  // EXPECT_EXIT runs the session in a child process, so the exit does not end the test program.
  // The expected text is a regular expression, hence the escaped brackets.
  EXPECT_EXIT(RunKit([] {
                StdoutToStderr();
                ScreenInit(0);
                // Has to follow ScreenInit, which sets the mode from the display type; the output
                // call after it is what meets the bad value.
                VC_VIO = 3;
                PutsAt(0, 0, "x", AttrDefault);
              }),
              testing::ExitedWithCode(1),
              "\nTERMINAL ERROR: Invalid Video I/O Mode \\(VC_VIO\\)\n");
}

TEST(TerminalErrorDeath, PrintsTheMessageAndEndsWithStatusOne) {
  EXPECT_EXIT(RunKit([] {
                StdoutToStderr();
                ScreenInit(0);
                // Called directly, to check the message format and the exit status apart from any
                // failing kit call.
                TerminalError("Unable to open commandWin1.  Aborting");
              }),
              testing::ExitedWithCode(1),
              "\nTERMINAL ERROR: Unable to open commandWin1.  Aborting\n");
}

TEST(Schemes, MonochromeDisplayGivesMonochromeAttributesWhateverTheScheme) {
  for (int scheme = 0; scheme < 10; ++scheme) {
    const Screen s = RunKit(
        [&] {
          ScreenInit(0);
          // The title is centred between columns 2 and 30, so its single letter is at column 16.
          const int16_t w = WinOpen(2, 2, 6, 30, "T", WIN_BORDER | WIN_SHOWN, 0, 0, scheme, ' ');
          ASSERT_GT(w, 0);
          PutsAt(0, 0, "x", AttrDefault);
        },
        "", Display::kMonochrome);
    SCOPED_TRACE(testing::Message() << "scheme " << scheme);
    EXPECT_EQ(s.Attrs(2, 2, 2), "0F") << s;     // border
    EXPECT_EQ(s.Attrs(2, 16, 16), "0F") << s;   // title
    EXPECT_EQ(s.Attrs(3, 3, 4), "07 07") << s;  // text, blank
  }
}

TEST(Schemes, SchemesWrittenAfterSetUpAreUsedOnMonochromeToo) {
  const Screen s = RunKit(
      [] {
        ScreenInit(0);
        // Written after ScreenInit, which fills the table for the display, and before WinOpen
        // draws with it. The border, title, text and blank colours checked below all differ from
        // the usual monochrome 0F and 07, so a fallback to those would show.
        SchemeTable[4] = {0x70, 0x01, 0x0F, 0x07, 0x70, 0x09};
        const int16_t w = WinOpen(2, 2, 6, 30, "T", WIN_BORDER | WIN_SHOWN, 0, 0, 4, ' ');
        ASSERT_GT(w, 0);
        PutsAt(0, 0, "x", AttrDefault);
      },
      "", Display::kMonochrome);
  EXPECT_EQ(s.Attrs(2, 2, 2), "70") << s;
  EXPECT_EQ(s.Attrs(2, 16, 16), "09") << s;
  EXPECT_EQ(s.Attrs(3, 3, 4), "0F 01") << s;
}

TEST(Schemes, WindowRecordKeepsFieldEditedBeforeFieldAtRest) {
  RunKit([] {
    ScreenInit(0);
    const int16_t w = WinOpen(2, 2, 6, 30, nullptr, WIN_SHOWN, 0, 0, 5, ' ');
    ASSERT_GT(w, 0);
    // Scheme 5: field at rest 0B, field edited 30.
    EXPECT_EQ(WinTable[w].attr_rest, 0x0B);
    EXPECT_EQ(WinTable[w].attr_edited, 0x30);
    // Reading the fields by name would give the right values in either order; only the offsets
    // show that the layout of the record is kept.
    EXPECT_LT(offsetof(WinRecord, attr_edited), offsetof(WinRecord, attr_rest));
  });
}

}  // namespace
