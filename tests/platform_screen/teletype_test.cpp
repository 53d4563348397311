// BIOS teletype output: the rules every character written to the DOS
// console follows while the screen is live.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios/video.h"
#include "platform/machine.h"
#include "platform/terminal/consoles.h"
#include "platform/terminal/screen_dump.h"

namespace {

struct Cursor {
  int row, col;
};

class Teletype : public ::testing::Test {
 protected:
  void SetUp() override { pc::InstallBios(m_, pc::DisplayType::kColour); }

  void SetCursor(int row, int col) {
    m_.memory().RealWrite16(0x40, 0x50, static_cast<uint16_t>((row << 8) | col));
  }
  Cursor GetCursor() {
    const uint16_t w = m_.memory().RealRead16(0x40, 0x50);
    return {w >> 8, w & 0xFF};
  }
  void Write(const std::string& s, pc::Console* console = nullptr) {
    for (char c : s) pc::TeletypeOut(m_, static_cast<uint8_t>(c), console);
  }
  std::string Row(int row) {
    std::string s = pc::ScreenRowText(pc::ReadScreen(m_), row);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void FillRowLabels() {
    for (int r = 0; r < 25; ++r) {
      m_.memory().RealWrite8(0xB800, static_cast<uint16_t>(r * 160), static_cast<uint8_t>('a' + r));
    }
  }

  pc::Machine m_;
};

TEST_F(Teletype, CursorMovesAndControlCharacters) {
  struct Case {
    const char* what;
    Cursor start;
    std::string text;
    Cursor end;
    int row;            // a row to look at afterwards
    const char* shown;  // its text, trailing blanks cut
  } cases[] = {
      {"plain text advances", {2, 3}, "abc", {2, 6}, 2, "   abc"},
      {"CR returns, LF goes down", {2, 3}, "ab\r\nc", {3, 1}, 3, "c"},
      {"BS moves back without erasing", {4, 0}, "xy\bz", {4, 2}, 4, "xz"},
      {"BS stops at column 0", {5, 0}, "\b\bq", {5, 1}, 5, "q"},
      {"wraps after column 79", {6, 78}, "123", {7, 1}, 7, "3"},
      {"tab goes to the next multiple of 8", {8, 3}, "\tT", {8, 9}, 8, "        T"},
      {"BEL writes nothing", {9, 0}, "\a", {9, 0}, 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    SetCursor(c.start.row, c.start.col);
    Write(c.text);
    EXPECT_EQ(GetCursor().row, c.end.row);
    EXPECT_EQ(GetCursor().col, c.end.col);
    EXPECT_EQ(Row(c.row), c.shown);
  }
}

TEST_F(Teletype, ScrollsAtTheLastRowKeepingTheAttributeAtTheCursor) {
  FillRowLabels();
  m_.memory().RealWrite8(0xB800, 24 * 160 + 1, 0x1F);  // attribute under the cursor
  SetCursor(24, 0);
  Write("\nnew");
  EXPECT_EQ(Row(0), "b") << "row 0 scrolled away";
  EXPECT_EQ(Row(23), "y");
  EXPECT_EQ(Row(24), "new");
  EXPECT_EQ(m_.memory().RealRead8(0xB800, 24 * 160 + 79 * 2 + 1), 0x1F);
  EXPECT_EQ(GetCursor().row, 24);
  EXPECT_EQ(GetCursor().col, 3);
  // Filling the last row scrolls again.
  SetCursor(24, 79);
  Write("Z");
  EXPECT_EQ(Row(23), "new" + std::string(76, ' ') + "Z");
  EXPECT_EQ(GetCursor().row, 24);
  EXPECT_EQ(GetCursor().col, 0);
}

TEST_F(Teletype, BelowTheLastRowNothingScrolls) {
  // Where the window kit parks the cursor, and a row further down: a
  // diagnostic written there lands past the visible page and leaves the
  // screen as it was.
  for (const Cursor start : {Cursor{25, 81}, Cursor{25, 0}, Cursor{30, 5}}) {
    SCOPED_TRACE(std::to_string(start.row) + "," + std::to_string(start.col));
    SetUp();
    FillRowLabels();
    const pc::TextScreen before = pc::ReadScreen(m_);
    SetCursor(start.row, start.col);
    Write("\n&&&&&&& The error code returned by msopen is 8002\n");
    Write(std::string(200, 'x'));
    const pc::TextScreen after = pc::ReadScreen(m_);
    EXPECT_EQ(pc::ScreenText(after), pc::ScreenText(before));
    EXPECT_EQ(after.attrs, before.attrs);
    EXPECT_GT(GetCursor().row, 24);
  }
}

TEST_F(Teletype, OnlyTheLastRowScrolls) {
  FillRowLabels();
  SetCursor(23, 10);
  Write("\n");  // row 23 to 24: no scroll
  EXPECT_EQ(Row(0), "a");
  EXPECT_EQ(GetCursor().row, 24);
  Write("\n");  // from row 24 itself: one scroll
  EXPECT_EQ(Row(0), "b");
  EXPECT_EQ(GetCursor().row, 24);
}

TEST_F(Teletype, BellReachesTheConsole) {
  pc::HeadlessConsole console(m_, pc::KeyFeed(std::vector<uint16_t>{}));
  Write("a\ab\a", &console);
  EXPECT_EQ(console.bells(), 2);
  EXPECT_EQ(Row(0), "ab");
}

}  // namespace
