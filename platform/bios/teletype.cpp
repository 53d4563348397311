// BIOS teletype output: the path of every character a DOS program writes
// to the console while the screen is live.
#include <algorithm>

#include "platform/bios/video.h"

namespace pc {

namespace {

// Scrolls the whole screen up one row; the new bottom row takes the
// attribute of the cell at the cursor, as the BIOS does.
void ScrollScreen(Memory& mem, int cursor_col) {
  const uint32_t video = PhysicalMake(VideoSegment(mem), 0);
  const uint8_t attr = mem.Read8(
      video + static_cast<uint32_t>(((kScreenRows - 1) * kScreenColumns + cursor_col) * 2 + 1));
  uint8_t* p = mem.Raw(video);
  constexpr size_t kRowBytes = kScreenColumns * 2;
  for (size_t r = 0; r + 1 < kScreenRows; ++r) {
    std::copy_n(p + (r + 1) * kRowBytes, kRowBytes, p + r * kRowBytes);
  }
  uint8_t* last = p + (kScreenRows - 1) * kRowBytes;
  for (int c = 0; c < kScreenColumns; ++c) {
    last[c * 2] = ' ';
    last[c * 2 + 1] = attr;
  }
}

}  // namespace

void TeletypeOut(Machine& m, uint8_t c, Console* console) {
  Memory& mem = m.memory();
  const uint16_t pos = mem.RealRead16(kBdaSegment, bda::kCursorPos);
  int row = Regs::Hi(pos);
  int col = Regs::Lo(pos);
  if (row >= kScreenRows && console != nullptr) console->BelowScreen(c);

  // Only a line feed on the last row itself scrolls. A cursor below it
  // (the window kit parks it at row 25) moves on downwards and its
  // characters land in video memory past the visible page, as on a PC.
  auto next_row = [&] {
    if (row == kScreenRows - 1) {
      ScrollScreen(mem, col < kScreenColumns ? col : 0);
    } else {
      row = (row + 1) & 0xFF;
    }
  };
  auto put = [&](uint8_t ch) {
    if (col >= kScreenColumns) {
      col = 0;
      next_row();
    }
    // The offset stays inside the display's 32 KiB of text memory.
    const uint32_t offset = static_cast<uint32_t>((row * kScreenColumns + col) * 2) & 0x7FFF;
    mem.Write8(PhysicalMake(VideoSegment(mem), 0) + offset, ch);
    if (++col >= kScreenColumns) {
      col = 0;
      next_row();
    }
  };

  switch (c) {
    case '\r':
      col = 0;
      break;
    case '\n':
      // Past the last column a line feed is the wrap that was due.
      if (col >= kScreenColumns) col = 0;
      next_row();
      break;
    case '\b':
      if (col >= kScreenColumns) col = kScreenColumns - 1;
      if (col > 0) --col;
      break;
    case 0x07:
      if (console != nullptr) console->Bell();
      break;
    case '\t':  // the DOS console expands tabs to the next multiple of 8
      do {
        put(' ');
      } while (col % 8 != 0);
      break;
    default:
      put(c);
      break;
  }
  mem.RealWrite16(kBdaSegment, bda::kCursorPos,
                  Regs::Join(static_cast<uint8_t>(row), static_cast<uint8_t>(col)));
}

void TeletypeOut(uint8_t c) { TeletypeOut(CurrentMachine(), c, CurrentConsole()); }

}  // namespace pc
