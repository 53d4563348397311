// The status line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kit_fixture.h"
#include "winkit/kit.h"

namespace {

using kit_test::CaptureScreen;
using kit_test::RunKit;
using kit_test::Screen;

// The status window of the admin program: row 24, columns 0-53.
int16_t OpenStatusLine() {
  const int16_t w = WinOpenAuto(24, 0, 24, 53, "status", WIN_SHOWN, 1, 0);
  // SetStatusWindow returns the handle that was set before, so 0 says that no status window was
  // set yet; calling this helper twice in one run would fail here.
  EXPECT_EQ(SetStatusWindow(w), 0);
  return w;
}

// Both texts of a case are written before the row is compared, so whatever the second one fails to
// clear shows up. In the first case the long text had reached columns 10-29, which must be blank
// again after " Quit".
TEST(StatusText, ShorterTextsAndNullLeaveNoTrace) {
  struct Case {
    const char* first;
    const char* second;
    const char* shown;  // columns 0-29 of row 24
  };
  const Case cases[] = {
      {"          Add an applicaton to the Database", " Quit", " Quit                         "},
      {"short", "longer text", "longer text                   "},
      {"some help", nullptr, "                              "},
      {nullptr, "x", "x                             "},
  };
  for (const Case& c : cases) {
    const Screen s = RunKit([&] {
      ScreenInit(0);
      OpenStatusLine();
      winkit::StatusText(c.first, AttrDefault);
      winkit::StatusText(c.second, AttrDefault);
    });
    SCOPED_TRACE(testing::Message() << "then " << (c.second ? c.second : "(null)"));
    EXPECT_EQ(s.Text(24, 0, 29), c.shown) << s;
  }
}

TEST(StatusText, AttributeAndPosition) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    const int16_t w = OpenStatusLine();
    // The text starts at this column of the row: "d" lands in column 2 and must also wipe the "bc"
    // of the text before it.
    winkit::status_col = 2;
    winkit::StatusText("abc", 0x4E);
    // The 4E given with "abc" holds for that call alone; AttrDefault goes back to the window's own
    // attribute.
    winkit::StatusText("d", AttrDefault);
    EXPECT_EQ(WinTable[w].attr_text, SchemeTable[static_cast<size_t>(w % 10)][SLOT_TEXT]);
  });
  EXPECT_EQ(s.Text(24, 0, 5), "  d   ") << s;
  // Scheme 1 (the first handle): text 1E.
  EXPECT_EQ(s.Attrs(24, 2, 2), "1E") << s;
}

TEST(StatusText, TextIsCutAtTheEndOfTheRow) {
  const Screen s = RunKit([] {
    ScreenInit(0);
    OpenStatusLine();
    // 70 characters against the 54 columns 0-53, so 16 do not fit. The row must afterwards take a
    // shorter text normally: 3 letters and 51 blanks.
    const std::string long_text(70, 'h');
    winkit::StatusText(long_text.c_str(), AttrDefault);
    winkit::StatusText("new", AttrDefault);
  });
  EXPECT_EQ(s.Text(24, 0, 53), "new" + std::string(51, ' ')) << s;
}

TEST(StatusText, WithoutAStatusWindowNothingIsShown) {
  Screen before;
  const Screen after = RunKit([&] {
    ScreenInit(0);
    const int16_t w = WinOpenAuto(24, 0, 24, 53, "status", WIN_SHOWN, 1, 0);
    // The picture is taken with the window open but not yet named as the status window, so a
    // StatusText that writes anyway would differ from it.
    before = CaptureScreen();
    winkit::StatusText("help text", AttrDefault);
    // A status window that was closed shows nothing either.
    SetStatusWindow(w);
    WinClose(w);
    winkit::StatusText("more help", AttrDefault);
    // Closing the window does not clear the status handle: it is still returned here, and
    // StatusText has to cope with a handle that is no longer open.
    EXPECT_EQ(SetStatusWindow(0), w);
  });
  EXPECT_EQ(after.chars, before.chars) << after;
}

}  // namespace
