// BIOS video and equipment services: int 10h functions 01h, 02h, 03h, 06h,
// 07h (and 08h, 09h, 0Ah, 0Eh, 0Fh, which cost nothing to offer), int 11h,
// the BIOS data area fields of the display, text video memory and the
// display status ports.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/bios/clock.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/rom.h"
#include "platform/bios/video.h"

namespace pc {

namespace {

struct DisplayLayout {
  uint16_t equipment;  // int 11h: only the display bits (4-5)
  uint8_t ega_info;    // 0040:0087
  uint8_t mode;        // 0040:0049
  uint16_t crtc_port;
  uint16_t cursor_shape;  // start line high, end line low
  uint16_t char_height;
};

DisplayLayout LayoutOf(DisplayType display) {
  switch (display) {
    case DisplayType::kColour:
      return {0x0020, 0x00, 0x03, 0x3D4, 0x0607, 16};
    case DisplayType::kMonochrome:
      return {0x0030, 0x00, 0x07, 0x3B4, 0x0B0C, 14};
    case DisplayType::kEgaColour:
      return {0x0000, 0x61, 0x03, 0x3D4, 0x0607, 14};
    case DisplayType::kEgaMonochrome:
      return {0x0000, 0x62, 0x02, 0x3D4, 0x0B0C, 14};
  }
  return {0x0020, 0x00, 0x03, 0x3D4, 0x0607, 16};
}

uint8_t Bda8(const Memory& mem, uint16_t off) { return mem.RealRead8(kBdaSegment, off); }
uint16_t Bda16(const Memory& mem, uint16_t off) { return mem.RealRead16(kBdaSegment, off); }

bool TextMode(uint8_t mode) { return mode <= 0x03 || mode == 0x07; }

// Where the line about a graphics mode is shown: a text page of its own
// (E000h, where no adapter has memory), so that the program's pixels are
// left alone.
constexpr uint16_t kGraphicsNoticeSegment = 0xE000;

void ShowGraphicsNotice(Memory& mem, uint8_t mode) {
  const uint32_t at = PhysicalMake(kGraphicsNoticeSegment, 0);
  for (uint32_t i = 0; i < kScreenCells; ++i) mem.Write16(at + i * 2, 0x0720);
  char text[80];
  const int n = std::snprintf(
      text, sizeof text, "The program is in graphics mode %02Xh, which is not shown here.", mode);
  const int col = (kScreenColumns - n) / 2;
  for (int i = 0; i < n; ++i) {
    mem.Write8(at + static_cast<uint32_t>((12 * kScreenColumns + col + i) * 2),
               static_cast<uint8_t>(text[i]));
  }
}

// int 10h 00h: AL the mode, bit 7 set to keep the memory as it is.
void SetMode(Memory& mem, uint8_t al) {
  const auto mode = static_cast<uint8_t>(al & 0x7F);
  mem.RealWrite8(kBdaSegment, bda::kVideoMode, mode);
  if (!TextMode(mode)) {
    ShowGraphicsNotice(mem, mode);
    return;
  }
  mem.RealWrite16(kBdaSegment, bda::kColumns, kScreenColumns);
  for (uint16_t p = 0; p < 8; ++p) {
    mem.RealWrite16(kBdaSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * p), 0);
  }
  mem.RealWrite8(kBdaSegment, bda::kActivePage, 0);
  if ((al & 0x80) == 0) {
    const uint32_t video = PhysicalMake(VideoSegment(mem), 0);
    for (uint32_t i = 0; i < kScreenCells; ++i) mem.Write16(video + i * 2, 0x0720);
  }
}

uint32_t CellAddress(const Memory& mem, int page, int row, int col) {
  const uint32_t base = PhysicalMake(VideoSegment(mem), 0);
  const uint32_t page_bytes = VideoSegment(mem) == kMonoVideoSegment ? 0 : 0x1000;
  return base + static_cast<uint32_t>(page) * page_bytes +
         static_cast<uint32_t>((row * kScreenColumns + col) * 2);
}

// int 10h 06h (up) and 07h (down): scrolls the window rows top..bottom,
// columns left..right by lines (0 or at least the height: clear), filling
// with blanks in attr.
void ScrollWindow(Memory& mem, bool up, int lines, uint8_t attr, int top, int left, int bottom,
                  int right) {
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;
  const size_t width_bytes = static_cast<size_t>(right - left + 1) * 2;
  uint8_t* video = mem.Raw(CellAddress(mem, 0, 0, 0));
  auto row_at = [&](int r) { return video + (r * kScreenColumns + left) * 2; };
  if (up) {
    for (int r = top; r + lines <= bottom; ++r) {
      std::copy_n(row_at(r + lines), width_bytes, row_at(r));
    }
  } else {
    for (int r = bottom; r - lines >= top; --r) {
      std::copy_n(row_at(r - lines), width_bytes, row_at(r));
    }
  }
  const int first_blank = up ? bottom - lines + 1 : top;
  for (int r = first_blank; r < first_blank + lines; ++r) {
    uint8_t* p = row_at(r);
    for (int c = left; c <= right; ++c, p += 2) {
      p[0] = ' ';
      p[1] = attr;
    }
  }
}

void Int10(Machine& m, Regs& r) {
  Memory& mem = m.memory();
  const int page = r.bh() & 7;
  const uint16_t cursor_word = static_cast<uint16_t>(bda::kCursorPos + page * 2);
  switch (r.ah()) {
    case 0x00:
      SetMode(mem, r.al());
      break;
    case 0x01:  // cursor shape: CH first line (bit 5: off), CL last line
      mem.RealWrite8(kBdaSegment, bda::kCursorStart, r.ch());
      mem.RealWrite8(kBdaSegment, bda::kCursorEnd, r.cl());
      break;
    case 0x02:  // cursor position of page BH: DH row, DL column
      mem.RealWrite16(kBdaSegment, cursor_word, Regs::Join(r.dh(), r.dl()));
      break;
    case 0x03: {  // read cursor position and shape
      const uint16_t pos = mem.RealRead16(kBdaSegment, cursor_word);
      r.dx = pos;
      r.cx = Regs::Join(Bda8(mem, bda::kCursorStart), Bda8(mem, bda::kCursorEnd));
      break;
    }
    case 0x06:
    case 0x07:
      ScrollWindow(mem, r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      break;
    case 0x08: {  // character and attribute at the cursor of page BH
      const uint16_t pos = mem.RealRead16(kBdaSegment, cursor_word);
      const int row = std::min<int>(Regs::Hi(pos), kScreenRows - 1);
      const int col = std::min<int>(Regs::Lo(pos), kScreenColumns - 1);
      r.ax = mem.Read16(CellAddress(mem, page, row, col));
      break;
    }
    case 0x09:    // AL CX times in attribute BL at the cursor, cursor stays
    case 0x0A: {  // the same, keeping the attributes
      const uint16_t pos = mem.RealRead16(kBdaSegment, cursor_word);
      int cell = Regs::Hi(pos) * kScreenColumns + Regs::Lo(pos);
      for (uint16_t n = 0; n < r.cx && cell < kScreenCells; ++n, ++cell) {
        const uint32_t a = CellAddress(mem, page, cell / kScreenColumns, cell % kScreenColumns);
        mem.Write8(a, r.al());
        if (r.ah() == 0x09) mem.Write8(a + 1, r.bl());
      }
      break;
    }
    case 0x0E:
      TeletypeOut(m, r.al(), CurrentConsole());
      break;
    case 0x0F:  // video mode, columns, active page
      r.ax =
          Regs::Join(static_cast<uint8_t>(Bda16(mem, bda::kColumns)), Bda8(mem, bda::kVideoMode));
      r.set_bh(Bda8(mem, bda::kActivePage));
      break;
    default:
      break;
  }
}

}  // namespace

uint16_t VideoSegment(const Memory& mem) {
  const uint8_t mode = Bda8(mem, bda::kVideoMode);
  if (!TextMode(mode)) return kGraphicsNoticeSegment;
  return mode == 0x07 ? kMonoVideoSegment : kColourVideoSegment;
}

bool GraphicsMode(const Memory& mem) { return !TextMode(Bda8(mem, bda::kVideoMode)); }

bool MonochromeAttributes(const Memory& mem) {
  const uint8_t mode = Bda8(mem, bda::kVideoMode);
  return mode == 0x07 || mode == 0x02;
}

CursorState ReadCursor(const Memory& mem) {
  const uint16_t pos = Bda16(mem, bda::kCursorPos);
  CursorState c;
  c.row = Regs::Hi(pos);
  c.col = Regs::Lo(pos);
  c.shown =
      (Bda8(mem, bda::kCursorStart) & 0x20) == 0 && c.row < kScreenRows && c.col < kScreenColumns;
  return c;
}

TextScreen ReadScreen(const Machine& m) {
  const Memory& mem = m.memory();
  TextScreen s;
  const uint8_t* video = mem.Raw(PhysicalMake(VideoSegment(mem), 0));
  for (size_t i = 0; i < kScreenCells; ++i) {
    s.chars[i] = video[i * 2];
    s.attrs[i] = video[i * 2 + 1];
  }
  s.cursor = ReadCursor(mem);
  s.monochrome = MonochromeAttributes(mem);
  return s;
}

TextScreen ReadScreen() { return ReadScreen(CurrentMachine()); }

void InstallBios(Machine& m, DisplayType display) {
  Memory& mem = m.memory();
  const DisplayLayout l = LayoutOf(display);
  mem.RealWrite16(kBdaSegment, bda::kEquipment, l.equipment);
  mem.RealWrite8(kBdaSegment, bda::kVideoMode, l.mode);
  mem.RealWrite16(kBdaSegment, bda::kColumns, kScreenColumns);
  mem.RealWrite16(kBdaSegment, bda::kPageSize, 0x1000);
  mem.RealWrite16(kBdaSegment, bda::kPageStart, 0);
  for (uint16_t p = 0; p < 8; ++p) {
    mem.RealWrite16(kBdaSegment, static_cast<uint16_t>(bda::kCursorPos + 2 * p), 0);
  }
  mem.RealWrite8(kBdaSegment, bda::kCursorStart, Regs::Hi(l.cursor_shape));
  mem.RealWrite8(kBdaSegment, bda::kCursorEnd, Regs::Lo(l.cursor_shape));
  mem.RealWrite8(kBdaSegment, bda::kActivePage, 0);
  mem.RealWrite16(kBdaSegment, bda::kCrtcPort, l.crtc_port);
  mem.RealWrite8(kBdaSegment, bda::kRowsMinusOne, kScreenRows - 1);
  mem.RealWrite16(kBdaSegment, bda::kCharHeight, l.char_height);
  mem.RealWrite8(kBdaSegment, bda::kEgaInfo, l.ega_info);

  // The screen starts blank, light grey on black.
  const uint32_t video = PhysicalMake(VideoSegment(mem), 0);
  for (uint32_t i = 0; i < kScreenCells; ++i) mem.Write16(video + i * 2, 0x0720);

  m.SetVector(0x10, [&m](Regs& r) { Int10(m, r); });
  m.SetVector(0x11, [&m](Regs& r) { r.ax = m.memory().RealRead16(kBdaSegment, bda::kEquipment); });

  // Status register: bit 0 (display enable / retrace) and bit 3 (vertical
  // retrace) flip on every read, so that "wait until clear, then until set"
  // takes at most three reads. A program waiting for retraces lets time
  // pass; every 64th read gives the terminal its chance of a frame.
  m.SetAlternatingPort(kColourStatusPort, 0x09, 0x00, 64, LetTimePass);
  m.SetAlternatingPort(kMonoStatusPort, 0x09, 0x00, 64, LetTimePass);

  // The keyboard controller: status (64h) says the output buffer is empty
  // and the input buffer free; data (60h) holds the last scan code.
  m.SetPortReader(0x64, [] { return uint8_t{0x1C}; });
  m.SetPortReader(0x60, [&m] {
    uint16_t word = 0;
    return KeyboardBufferPeek(m.memory(), word) ? static_cast<uint8_t>(word >> 8) : uint8_t{0};
  });

  InstallInterruptTable(mem);
  InstallKeyboard(m);
  InstallClock(m);
}

}  // namespace pc
