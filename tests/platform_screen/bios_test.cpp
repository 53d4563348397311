// BIOS video and equipment services against the byte layouts a DOS
// program reads: int 11h, 0040:0087, the BIOS data area, video memory and
// the display status ports.
#include <gtest/gtest.h>

#include "platform/bios/video.h"
#include "platform/machine.h"

namespace {

using pc::DisplayType;
using pc::Regs;

const char* Name(DisplayType d) {
  switch (d) {
    case DisplayType::kColour:
      return "colour";
    case DisplayType::kMonochrome:
      return "monochrome";
    case DisplayType::kEgaColour:
      return "EGA colour";
    case DisplayType::kEgaMonochrome:
      return "EGA monochrome";
  }
  return "?";
}

// The display test a DOS program makes: int 11h bits 4-5, and for an
// EGA-class adapter (00) bit 0 of 0040:0087.
int DetectDisplay(pc::Machine& m) {
  Regs r;
  m.Interrupt(0x11, r);
  switch ((r.ax >> 4) & 3) {
    case 0:
      return (m.memory().RealRead8(0x40, 0x87) & 1) != 0 ? -2 : -1;
    case 3:
      return 0;
    default:
      return 1;
  }
}

TEST(Bios, EachDisplayTypeShowsItsEquipmentAndVideoLayout) {
  struct Case {
    DisplayType display;
    int detected;  // what the display test must conclude
    uint16_t video_segment;
    uint8_t mode;
    uint16_t crtc;
    bool monochrome_attributes;
  } cases[] = {
      {DisplayType::kColour, 1, 0xB800, 0x03, 0x3D4, false},
      {DisplayType::kMonochrome, 0, 0xB000, 0x07, 0x3B4, true},
      {DisplayType::kEgaColour, -2, 0xB800, 0x03, 0x3D4, false},
      {DisplayType::kEgaMonochrome, -1, 0xB800, 0x02, 0x3D4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.display));
    pc::Machine m;
    pc::InstallBios(m, c.display);
    EXPECT_EQ(DetectDisplay(m), c.detected);
    const pc::Memory& mem = m.memory();
    // int 11h returns the word the BDA keeps at 0040:0010.
    Regs r;
    m.Interrupt(0x11, r);
    EXPECT_EQ(r.ax, mem.RealRead16(0x40, 0x10));
    EXPECT_EQ(mem.RealRead8(0x40, 0x49), c.mode);
    EXPECT_EQ(mem.RealRead16(0x40, 0x4A), 80);
    EXPECT_EQ(mem.RealRead16(0x40, 0x63), c.crtc);
    EXPECT_EQ(mem.RealRead8(0x40, 0x84), 24);
    EXPECT_EQ(mem.RealRead16(0x40, 0x50), 0) << "cursor of page 0 at the top left";
    EXPECT_EQ(pc::VideoSegment(mem), c.video_segment);
    EXPECT_EQ(pc::MonochromeAttributes(mem), c.monochrome_attributes);
    // The screen starts as blanks in attribute 07h at the video segment.
    for (uint16_t off = 0; off < 4000; off += 2) {
      ASSERT_EQ(mem.RealRead16(c.video_segment, off), 0x0720) << "offset " << off;
    }
  }
}

TEST(Bios, StatusPortRetraceBitToggles) {
  for (DisplayType d : {DisplayType::kColour, DisplayType::kMonochrome}) {
    SCOPED_TRACE(Name(d));
    pc::Machine m;
    pc::InstallBios(m, d);
    for (uint16_t port : {uint16_t{0x3DA}, uint16_t{0x3BA}}) {
      // The wait of a retrace-synchronised write: bit 0 clear, then set.
      int reads = 0;
      while ((m.PortRead(port) & 1) != 0 && reads < 10) ++reads;
      while ((m.PortRead(port) & 1) == 0 && reads < 10) ++reads;
      EXPECT_LT(reads, 10) << "port " << std::hex << port;
      // Both states keep coming.
      int set = 0;
      for (int i = 0; i < 8; ++i) set += m.PortRead(port) & 1;
      EXPECT_EQ(set, 4) << "port " << std::hex << port;
    }
  }
}

class Int10 : public ::testing::Test {
 protected:
  void SetUp() override { pc::InstallBios(m_, DisplayType::kColour); }

  Regs Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    m_.Interrupt(0x10, r);
    return r;
  }
  uint8_t Char(int row, int col) {
    return m_.memory().RealRead8(0xB800, static_cast<uint16_t>((row * 80 + col) * 2));
  }
  uint8_t Attr(int row, int col) {
    return m_.memory().RealRead8(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1));
  }
  void Put(int row, int col, uint8_t ch, uint8_t attr) {
    m_.memory().RealWrite8(0xB800, static_cast<uint16_t>((row * 80 + col) * 2), ch);
    m_.memory().RealWrite8(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1), attr);
  }
  // Every row gets its own letter so that moved rows can be recognised.
  void FillRows() {
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) Put(r, c, static_cast<uint8_t>('A' + r), 0x1E);
    }
  }

  pc::Machine m_;
};

TEST_F(Int10, CursorPositionLivesInTheBdaPerPage) {
  Call(0x0200, 0x0000, 0, 0x1734);  // page 0: row 17h, column 34h
  Call(0x0200, 0x0300, 0, 0x0102);  // page 3
  EXPECT_EQ(m_.memory().RealRead8(0x40, 0x50), 0x34) << "column in the low byte";
  EXPECT_EQ(m_.memory().RealRead8(0x40, 0x51), 0x17) << "row in the high byte";
  EXPECT_EQ(m_.memory().RealRead16(0x40, 0x56), 0x0102);
  Regs r = Call(0x0300, 0x0000);
  EXPECT_EQ(r.dx, 0x1734);
  EXPECT_EQ(r.cx, 0x0607) << "the colour cursor shape";
  r = Call(0x0300, 0x0300);
  EXPECT_EQ(r.dx, 0x0102);
  EXPECT_EQ(pc::ReadCursor(m_.memory()).row, 0x17);
  EXPECT_TRUE(pc::ReadCursor(m_.memory()).shown);
  // Parked off the screen: not shown.
  Call(0x0200, 0, 0, 0x1951);
  EXPECT_FALSE(pc::ReadCursor(m_.memory()).shown);
}

TEST_F(Int10, CursorShapeLivesInTheBdaAndBit5HidesIt) {
  Call(0x0100, 0, 0x2000);
  EXPECT_EQ(m_.memory().RealRead8(0x40, 0x61), 0x20) << "first line";
  EXPECT_EQ(m_.memory().RealRead8(0x40, 0x60), 0x00) << "last line";
  EXPECT_FALSE(pc::ReadCursor(m_.memory()).shown);
  Call(0x0100, 0, 0x0B0C);
  EXPECT_EQ(Call(0x0300).cx, 0x0B0C);
  EXPECT_TRUE(pc::ReadCursor(m_.memory()).shown);
}

TEST_F(Int10, ScrollWindowUpAndDown) {
  struct Case {
    const char* what;
    uint16_t ax;  // AH function, AL lines
    uint16_t cx, dx;
    // Expected letter of each of rows 0-6 at column 10 ('.' = blank in 70h)
    const char* col10;
    const char* col30;  // outside the window: unchanged
  } cases[] = {
      {"up 2 in rows 1-5, cols 5-20", 0x0602, 0x0105, 0x0514, "ADEF..G", "ABCDEFG"},
      {"down 1 in rows 1-5", 0x0701, 0x0105, 0x0514, "A.BCDEG", "ABCDEFG"},
      {"AL 0 clears the window", 0x0600, 0x0105, 0x0514, "A.....G", "ABCDEFG"},
      {"more lines than rows clears", 0x0709, 0x0105, 0x0514, "A.....G", "ABCDEFG"},
      {"bottom right beyond the screen is cut", 0x0601, 0x0000, 0x30FF, "BCDEFGH", "BCDEFGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillRows();
    Call(c.ax, 0x7000, c.cx, c.dx);
    for (int row = 0; row < 7; ++row) {
      const char want10 = c.col10[row];
      const char want30 = c.col30[row];
      if (want10 == '.') {
        EXPECT_EQ(Char(row, 10), ' ') << "row " << row;
        EXPECT_EQ(Attr(row, 10), 0x70) << "row " << row;
      } else {
        EXPECT_EQ(Char(row, 10), want10) << "row " << row;
        EXPECT_EQ(Attr(row, 10), 0x1E) << "row " << row;
      }
      EXPECT_EQ(Char(row, 30), want30) << "row " << row;
    }
    // The window's edges: columns 4 and 21 are outside it.
    if (c.dx == 0x0514) {
      EXPECT_EQ(Char(2, 4), 'C');
      EXPECT_EQ(Char(2, 21), 'C');
    }
  }
}

TEST_F(Int10, ClearWholeScreenAsTheCommandProcessorDoes) {
  FillRows();
  Call(0x0600, 0x0700, 0x0000, 0x184F);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(Char(r, c), ' ');
      ASSERT_EQ(Attr(r, c), 0x07);
    }
  }
}

TEST_F(Int10, CharacterAtCursorReadAndWrite) {
  Call(0x0200, 0, 0, 0x0203);
  Call(0x0941, 0x001F, 3);  // 'A' three times in 1Fh
  EXPECT_EQ(Char(2, 3), 'A');
  EXPECT_EQ(Char(2, 5), 'A');
  EXPECT_EQ(Attr(2, 5), 0x1F);
  EXPECT_EQ(Char(2, 6), ' ');
  EXPECT_EQ(Call(0x0300).dx, 0x0203) << "09h does not move the cursor";
  Call(0x0A42, 0x0070, 1);  // 'B', attribute kept
  EXPECT_EQ(Call(0x0800).ax, 0x1F42);
  const Regs mode = Call(0x0F00);
  EXPECT_EQ(mode.al(), 0x03);
  EXPECT_EQ(mode.ah(), 80);
  EXPECT_EQ(mode.bh(), 0);
}

TEST(Bios, ReadScreenTakesTheActiveVideoSegment) {
  pc::Machine m;
  pc::InstallBios(m, DisplayType::kMonochrome);
  m.memory().RealWrite16(0xB000, 2 * (3 * 80 + 7), 0x0F58);
  m.memory().RealWrite16(0xB800, 2 * (3 * 80 + 7), 0x1F59);  // not shown on this display
  m.memory().RealWrite16(0x40, 0x50, 0x0304);
  const pc::TextScreen s = pc::ReadScreen(m);
  EXPECT_EQ(s.Char(3, 7), 'X');
  EXPECT_EQ(s.Attr(3, 7), 0x0F);
  EXPECT_TRUE(s.monochrome);
  EXPECT_EQ(s.cursor.row, 3);
  EXPECT_EQ(s.cursor.col, 4);
}

}  // namespace
