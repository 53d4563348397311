// The PC's text display as the BIOS keeps it: the BIOS data area fields
// that describe it, text video memory, and a reading of the whole screen
// for tests and the screen dump.
//
// Layout of what InstallBios sets up for each display type:
//
//   type            int 11h bits 4-5  0040:0087  mode (0049h)  video   status port
//   kColour         10b (0020h)       00h        03h           B800h   3DAh
//   kMonochrome     11b (0030h)       00h        07h           B000h   3BAh
//   kEgaColour      00b               61h        03h           B800h   3DAh
//   kEgaMonochrome  00b               62h        02h           B800h   3DAh
//
// With bits 4-5 clear a program must look at 0040:0087: bit 0 set means the
// EGA-class adapter drives a colour display, clear a monochrome one (bit 1
// is set then too). An EGA-class adapter keeps its text memory at B800h
// whatever the display, so mode 02h (80 x 25 without colour) is used for
// the monochrome display. Modes 02h and 07h show attributes the
// monochrome way (intensity, underline, reverse); mode 03h in colour.
// Both status ports are connected on every display type; bits 0 and 3 of
// each flip on every read, so a wait for a retrace always ends.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"
#include "platform/machine.h"

namespace pc {

inline constexpr uint16_t kBdaSegment = 0x0040;

// Offsets in the BIOS data area (segment 0040h).
namespace bda {
inline constexpr uint16_t kEquipment = 0x10;     // word, as int 11h returns it
inline constexpr uint16_t kVideoMode = 0x49;     // byte
inline constexpr uint16_t kColumns = 0x4A;       // word
inline constexpr uint16_t kPageSize = 0x4C;      // word, bytes per page
inline constexpr uint16_t kPageStart = 0x4E;     // word, offset of the active page
inline constexpr uint16_t kCursorPos = 0x50;     // 8 words: column (low), row (high)
inline constexpr uint16_t kCursorEnd = 0x60;     // byte, last scan line of the cursor
inline constexpr uint16_t kCursorStart = 0x61;   // byte, first scan line; bit 5 hides it
inline constexpr uint16_t kActivePage = 0x62;    // byte
inline constexpr uint16_t kCrtcPort = 0x63;      // word, 3D4h or 3B4h
inline constexpr uint16_t kRowsMinusOne = 0x84;  // byte
inline constexpr uint16_t kCharHeight = 0x85;    // word, scan lines per character
inline constexpr uint16_t kEgaInfo = 0x87;       // byte
}  // namespace bda

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;
inline constexpr uint16_t kColourVideoSegment = 0xB800;
inline constexpr uint16_t kMonoVideoSegment = 0xB000;
inline constexpr uint16_t kColourStatusPort = 0x3DA;
inline constexpr uint16_t kMonoStatusPort = 0x3BA;

// Where the display's text memory starts, from the video mode in the BDA.
// In a graphics mode it is a page of its own that holds one line saying
// which mode the program is in, so that the terminal shows that line.
uint16_t VideoSegment(const Memory& mem);
bool GraphicsMode(const Memory& mem);
// True when the display shows attributes the monochrome way.
bool MonochromeAttributes(const Memory& mem);

// The cursor of page 0 as the BIOS keeps it.
struct CursorState {
  int row = 0;
  int col = 0;
  // False when the cursor is switched off (int 10h 01h with bit 5 of CH)
  // or parked outside the 80 x 25 screen.
  bool shown = true;
};
CursorState ReadCursor(const Memory& mem);

// What the screen shows: 25 rows of 80 cells and the cursor.
struct TextScreen {
  std::array<uint8_t, kScreenCells> chars{};
  std::array<uint8_t, kScreenCells> attrs{};
  CursorState cursor;
  bool monochrome = false;

  uint8_t Char(int row, int col) const {
    return chars[static_cast<size_t>(row * kScreenColumns + col)];
  }
  uint8_t Attr(int row, int col) const {
    return attrs[static_cast<size_t>(row * kScreenColumns + col)];
  }
};

// Reads the screen of machine m (or of the current machine) from video
// memory and the BDA.
TextScreen ReadScreen(const Machine& m);
TextScreen ReadScreen();

// TeletypeOut on a given machine; bells go to console when it is not null.
void TeletypeOut(Machine& m, uint8_t c, Console* console);

}  // namespace pc
