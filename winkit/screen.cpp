// Display set-up, the video primitives, the colour schemes and the fatal
// error exit of the text window kit.
#include "winkit/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/crt.h"
#include "platform/machine.h"
#include "platform/program_state.h"
#include "winkit/window.h"

namespace {

// The colour schemes a program starts with, and the monochrome block.
// clang-format off
constexpr std::array<SchemeRow, SCHEME_TABLE_ROWS> kDefaultSchemes = {{
    // border, blank, text, field at rest, field edited, title
    {0x0B, 0x0A, 0x0A, 0x0B, 0x0E, 0x0B},  // 0
    {0x70, 0x1E, 0x1E, 0x1F, 0x70, 0x70},  // 1
    {0x47, 0x74, 0x74, 0x70, 0x4F, 0x74},  // 2
    {0x1F, 0x0B, 0x0B, 0x0E, 0x1E, 0x71},  // 3
    {0x2F, 0x0A, 0x0A, 0x0E, 0x2F, 0x2F},  // 4
    {0x0F, 0x0E, 0x0E, 0x0B, 0x30, 0x0F},  // 5
    {0x74, 0x0F, 0x0F, 0x04, 0x71, 0x4F},  // 6
    {0x1B, 0x1F, 0x1F, 0x1B, 0x70, 0x1B},  // 7
    {0x70, 0x2F, 0x2F, 0x20, 0x70, 0x07},  // 8
    {0x6F, 0x76, 0x76, 0x70, 0x60, 0x6F},  // 9
    // monochrome
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 0
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 1
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 2
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 3
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 4
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 5
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 6
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 7
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 8
    {0x0F, 0x07, 0x07, 0x01, 0x70, 0x0F},  // 9
}};
// clang-format on

// A retrace always comes within one display frame; the bound only keeps a
// machine without a display from hanging the kit.
constexpr int kRetracePolls = 100000;

// Waits for bit 0 of the status port to clear and then to set again, so the caller resumes at the
// start of a retrace and not somewhere inside one. Each of the two loops has its own limit of
// kRetracePolls.
[[gnu::always_inline]] inline void WaitForRetrace(uint16_t port) {
  int polls = 0;
  while ((pc::InPort(port) & 1) != 0 && ++polls < kRetracePolls) {
  }
  polls = 0;
  while ((pc::InPort(port) & 1) == 0 && ++polls < kRetracePolls) {
  }
}

// Byte offset of a cell in video memory, two bytes per cell. With 80 columns, row 2, column 5
// gives (160 + 5) * 2 = 330.
uint16_t CellOffset(int row, int col) {
  return static_cast<uint16_t>((row * winkit::screen_columns + col) * 2);
}

void CheckVideoMode() {
  if (VC_VIO != 1 && VC_VIO != 2) TerminalError("Invalid Video I/O Mode (VC_VIO)");
}

}  // namespace

// The working copy: ScreenInit may overwrite its colour rows with the monochrome block, and
// ResetScreenState restores them from kDefaultSchemes.
std::array<SchemeRow, SCHEME_TABLE_ROWS> SchemeTable = kDefaultSchemes;

int16_t WinBoxStyle[3][BOX_PARTS] = {
    {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9, 0xCA, 0xCB, 0xCE},
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC1, 0xC2, 0xC5},
    {0xB3, 0xCD, 0xD5, 0xB8, 0xD4, 0xBE, 0xC6, 0xB5, 0xCF, 0xD1, 0xD8},
};

// How the video primitives reach the screen: 1 moves all cells as one block, 2 goes cell by cell
// and waits for a retrace before each. Another value ends the program at the next VideoRead or
// VideoWrite.
int16_t VC_VIO = 2;
int16_t KitErrno = 0;

namespace winkit {

// Belongs together with status_port: ScreenInit sets 0xB800 with 0x3DA for colour and 0xB000 with
// 0x3BA for monochrome.
uint16_t video_segment = 0xB800;
uint16_t status_port = 0x3DA;
int16_t screen_columns = kScreenCols;
int16_t screen_rows = kScreenRows;
Cell background[kScreenCells];
Cell composite[kScreenCells];
int16_t overlap_check = 1;
int16_t cr_mode = 1;
int16_t effect_delay = 2000;
int16_t tab_stops[kTabStops];
int32_t cursor_row = 0;
int16_t cursor_col = 0;

// Writes n cells from (row, col) on; offsets are linear, so a long run continues on the next row.
// Only video memory changes: a caller that wants composite to match must store the cells there
// too, as WriteToScreen does.
void VideoWrite(int row, int col, const Cell* cells, int n) {
  CheckVideoMode();
  // The upper limit keeps the run inside the local byte buffer. Zero and negative counts must
  // leave before the conversion to size_t, which would turn a negative one into a huge size.
  n = std::min(n, kScreenCells);
  if (n <= 0) return;
  pc::Memory& mem = pc::Mem();
  if (VC_VIO == 1) {
    uint8_t bytes[2 * kScreenCols * kScreenRows];
    const auto count = static_cast<size_t>(n);
    for (size_t i = 0; i < count; ++i) {
      // Character first, attribute second, the byte order of PC text memory.
      bytes[2 * i] = CellChar(cells[i]);
      bytes[2 * i + 1] = CellAttr(cells[i]);
    }
    mem.WriteBlock(pc::PhysicalMake(video_segment, CellOffset(row, col)), bytes,
                   2 * static_cast<size_t>(n));
    return;
  }
  const uint16_t port = status_port;
  const uint16_t segment = video_segment;
  uint16_t offset = CellOffset(row, col);
  for (int i = 0; i < n; ++i, offset = static_cast<uint16_t>(offset + 2)) {
    WaitForRetrace(port);
    mem.RealWrite16(segment, offset, cells[i]);
  }
}

// The counterpart of VideoWrite, with the same limits on n and the same two modes.
void VideoRead(int row, int col, Cell* cells, int n) {
  CheckVideoMode();
  n = std::min(n, kScreenCells);
  if (n <= 0) return;
  const pc::Memory& mem = pc::Mem();
  if (VC_VIO == 1) {
    uint8_t bytes[2 * kScreenCols * kScreenRows];
    mem.ReadBlock(pc::PhysicalMake(video_segment, CellOffset(row, col)), bytes,
                  2 * static_cast<size_t>(n));
    const auto count = static_cast<size_t>(n);
    for (size_t i = 0; i < count; ++i) cells[i] = MakeCell(bytes[2 * i], bytes[2 * i + 1]);
    return;
  }
  const uint16_t port = status_port;
  const uint16_t segment = video_segment;
  uint16_t offset = CellOffset(row, col);
  for (int i = 0; i < n; ++i, offset = static_cast<uint16_t>(offset + 2)) {
    WaitForRetrace(port);
    cells[i] = mem.RealRead16(segment, offset);
  }
}

// BIOS interrupt 0x10, function 2, on page 0: row in DH, column in DL. It moves the hardware
// cursor only; cursor_row and cursor_col are the caller's business.
void BiosSetCursor(int row, int col) {
  pc::Regs r;
  r.ax = 0x0200;
  r.bx = 0;
  r.dx = pc::Regs::Join(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
  pc::Int86(0x10, r);
}

// BIOS functions 6 (up) and 7 (down). The rectangle's corners are inclusive, attr colours the
// blanked lines, and a line count of 0 blanks the whole rectangle, which is how ScreenInit clears
// the screen.
void BiosScroll(bool up, int lines, int top, int left, int bottom, int right, int attr) {
  pc::Regs r;
  r.ax = pc::Regs::Join(up ? 0x06 : 0x07, static_cast<uint8_t>(lines));
  r.bx = pc::Regs::Join(static_cast<uint8_t>(attr), 0);
  r.cx = pc::Regs::Join(static_cast<uint8_t>(top), static_cast<uint8_t>(left));
  r.dx = pc::Regs::Join(static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
  pc::Int86(0x10, r);
}

void TakeScreenAsBackground() {
  for (int row = 0; row < kScreenRows; ++row) {
    // Read row by row because composite has kScreenCols cells per row, while video offsets follow
    // screen_columns.
    VideoRead(row, 0, composite + static_cast<ptrdiff_t>(row) * kScreenCols, kScreenCols);
  }
  std::memcpy(background, composite, sizeof background);
}

namespace {

// The screen half of Reset; also the starting state of the program.
void ResetScreenState() {
  SchemeTable = kDefaultSchemes;
  VC_VIO = 2;
  KitErrno = 0;
  video_segment = 0xB800;
  status_port = 0x3DA;
  screen_columns = kScreenCols;
  screen_rows = kScreenRows;
  std::fill(std::begin(background), std::end(background), MakeCell(' ', KitBlankAttr));
  std::fill(std::begin(composite), std::end(composite), MakeCell(' ', KitBlankAttr));
  overlap_check = 1;
  cr_mode = 1;
  effect_delay = 2000;
  for (int i = 0; i < kTabStops; ++i) tab_stops[i] = static_cast<int16_t>(8 * i);
  cursor_row = 0;
  cursor_col = 0;
}

// Only this file's globals are set here: the other kit files initialise
// their own globals with constants.
struct InitialScreenState {
  // Runs during static initialisation, since tab_stops and the two cell arrays have no starting
  // values of their own.
  InitialScreenState() { ResetScreenState(); }
} initial_screen_state;

// Each file of the kit joins the program's state with its own reset.
const pc::ProgramStateReset joined{"winkit", ResetScreenState};

}  // namespace

}  // namespace winkit

// Sorts the display by bits 4 and 5 of the BIOS equipment word: 0x0030 gives 3 and returns 0
// (monochrome), 0x0020 gives 2 and returns 1. When both bits are 0, a byte in the BIOS data area
// decides between -2 and -1.
int16_t DisplayType() {
  pc::Regs r;
  pc::Int86(0x11, r);
  switch ((r.ax >> 4) & 3) {
    case 0:
      return (pc::Mem().RealRead8(0x0040, 0x0087) & 1) != 0 ? -2 : -1;
    case 3:
      return 0;
    default:
      return 1;
  }
}

void ScreenInit(int keepScreen) {
  using namespace winkit;
  PrepareRootWindow();
  const auto copy_monochrome = [] {
    std::copy(SchemeTable.begin() + SCHEME_COUNT, SchemeTable.end(), SchemeTable.begin());
  };
  // Mode, segment and port have to be settled before the screen is touched below, as
  // TakeScreenAsBackground reads through them. Results -2 and -1 differ only in the schemes: -1
  // takes the monochrome block.
  switch (DisplayType()) {
    case -2:
      VC_VIO = 1;
      break;
    case -1:
      VC_VIO = 1;
      copy_monochrome();
      break;
    case 0:
      VC_VIO = 1;
      video_segment = 0xB000;
      status_port = 0x3BA;
      copy_monochrome();
      break;
    default:
      VC_VIO = 2;
      video_segment = 0xB800;
      status_port = 0x3DA;
      break;
  }
  // Keeping the screen also leaves cursor_row and cursor_col as they were; the clearing path sets
  // them to 0.
  if (keepScreen != 0) {
    TakeScreenAsBackground();
    return;
  }
  BiosScroll(true, 0, 0, 0, kScreenRows - 1, kScreenCols - 1, KitBlankAttr);
  BiosSetCursor(0, 0);
  // Both buffers are filled with the same blank cell that the scroll left on the screen, so they
  // agree with it.
  std::fill(std::begin(background), std::end(background), MakeCell(' ', KitBlankAttr));
  std::fill(std::begin(composite), std::end(composite), MakeCell(' ', KitBlankAttr));
  cursor_row = 0;
  cursor_col = 0;
}

// Prints the message and exits with status 1. VideoRead and VideoWrite depend on this for a bad
// VC_VIO, as they have no error result to return.
void TerminalError(const char* message) {
  crt::printf("\nTERMINAL ERROR: %s\n", message);
  crt::exit(1);
}
