// The text window kit's screen: colour constants and schemes, box styles,
// the video state, the two video primitives every drawing ends in, display
// set-up and the fatal-error exit.
//
// All drawing goes through video memory of the workstation (pc::Mem() at
// the video segment), BIOS int 10h and the display status port, so that the
// kit behaves the same on a real terminal and headless.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Colour constants for building PC text attributes:
// ClrBack x background + foreground (+ ClrBright, + ClrBlink).
inline constexpr int16_t ClrBlack = 0;
inline constexpr int16_t ClrBlue = 1;
inline constexpr int16_t ClrGreen = 2;
inline constexpr int16_t ClrCyan = 3;
inline constexpr int16_t ClrRed = 4;
inline constexpr int16_t ClrMagenta = 5;
inline constexpr int16_t ClrBrown = 6;
inline constexpr int16_t ClrWhite = 7;
inline constexpr int16_t ClrBright = 8;
inline constexpr int16_t ClrBlink = 128;
inline constexpr int16_t ClrBack = 16;
// Wherever an attribute is taken: the matching attribute of the window
// concerned, or of the kit defaults when no window is open.
inline constexpr int16_t AttrDefault = -1;

// The kit's default attributes, used when no window is open.
inline constexpr int16_t KitBlankAttr = 7;
inline constexpr int16_t KitTextAttr = 7;
inline constexpr int16_t KitEditedAttr = 0x70;
inline constexpr int16_t KitRestAttr = 7;

// The six attributes of a colour scheme, in scheme order.
enum SchemeSlot : int {
  SLOT_BORDER = 0,
  SLOT_BLANK = 1,
  SLOT_TEXT = 2,
  SLOT_REST = 3,    // data-entry field at rest
  SLOT_EDITED = 4,  // data-entry field being edited
  SLOT_TITLE = 5,
};
inline constexpr int SCHEME_COUNT = 10;
inline constexpr int SCHEME_SLOTS = 6;

// Rows 0-9: the colour schemes a window takes its attributes from; rows
// 10-19: the monochrome block, copied over rows 0-9 by ScreenInit on a
// monochrome display. Programs overwrite rows 0-9 after ScreenInit.
using SchemeRow = std::array<int16_t, SCHEME_SLOTS>;
// The program's schemes, then the monochrome block.
inline constexpr size_t SCHEME_TABLE_ROWS = size_t{2} * SCHEME_COUNT;
extern std::array<SchemeRow, SCHEME_TABLE_ROWS> SchemeTable;

// The characters of one box style, in stored order.
enum BoxPart : int {
  BOX_VERT = 0,
  BOX_HORIZ,
  BOX_TOP_LEFT,
  BOX_TOP_RIGHT,
  BOX_BOTTOM_LEFT,
  BOX_BOTTOM_RIGHT,
  BOX_LEFT_TEE,
  BOX_RIGHT_TEE,
  BOX_BOTTOM_TEE,
  BOX_TOP_TEE,
  BOX_CROSS,
  BOX_PARTS
};
// Style 0 double lines, 1 single lines, 2 single vertical / double
// horizontal (code page 437).
extern int16_t WinBoxStyle[3][BOX_PARTS];

// Video I/O mode: 1 copies screen rows as block moves; 2 copies every cell
// on its own after waiting for the start of a display retrace.
extern int16_t VC_VIO;

// Reason for the last failure of a kit operation.
extern int16_t KitErrno;
enum KitError : int16_t {
  KIT_OUT_OF_MEMORY = 1,
  KIT_NOT_A_FORM = 2,
  KIT_NO_DEFAULT_FORM = 3,
  KIT_NOT_FOUND = 4,
  KIT_BAD_FIELD_TYPE = 6,
  KIT_NOT_A_FIELD = 7,
  KIT_FORM_EMPTY = 8,
  KIT_NOT_A_MENU = 9,
  KIT_NOT_A_MENU_ITEM = 10,
  KIT_NOT_A_MENU_STYLE = 11,
  KIT_NO_MENU_STYLES = 12,
  KIT_STYLE_NOT_FOUND = 13,
  KIT_ITEM_LIST_BROKEN = 14,
  KIT_SLOT_IN_USE = 15,
  KIT_NOT_AN_EDITOR = 16,
  KIT_EDITOR_FULL = 17,
  KIT_EDITOR_WRITE_FAILED = 18,
  KIT_ALREADY_DEFINED = 19,
  KIT_MENU_TOO_BIG = 20,
  KIT_NOT_A_CHOICE_LIST = 21,
  KIT_NOT_A_CHOICE_ENTRY = 22,
  KIT_CHOICE_LIST_EMPTY = 23,
};

// Sets up the display: the root window record, the display type, video
// mode, segment and status port, and either keeps what the screen shows
// (keepScreen non-zero) or clears it with the cursor at the top left.
void ScreenInit(int keepScreen);

// 1 colour, 0 monochrome adapter, -1 or -2 an EGA-class adapter (from the
// BIOS equipment word and, for EGA-class, bit 0 of byte 0040:0087).
int16_t DisplayType();

// Prints "\nTERMINAL ERROR: <message>\n" on standard output and ends the
// program with status 1; the screen is left as it is.
[[noreturn]] void TerminalError(const char* message);

namespace winkit {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenCols;

// One screen or window cell: character in the low byte, attribute in the
// high byte, as text video memory holds it.
using Cell = uint16_t;
constexpr Cell MakeCell(int ch, int attr) {
  return static_cast<Cell>(((attr & 0xFF) << 8) | (ch & 0xFF));
}
constexpr uint8_t CellChar(Cell c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t CellAttr(Cell c) { return static_cast<uint8_t>(c >> 8); }

// The video state.
extern uint16_t video_segment;  // B800h colour, B000h monochrome
extern uint16_t status_port;    // 3DAh colour, 3BAh monochrome
extern int16_t screen_columns;  // row stride of video memory, in cells
extern int16_t screen_rows;
// What lies under all windows, and what the screen shows (every change is
// made here first and then copied to video memory).
extern Cell background[kScreenCells];
extern Cell composite[kScreenCells];

// 1: a character written into a window goes straight to video memory only
// when no window above covers its cell.
extern int16_t overlap_check;
// 1: carriage return also goes to the next row.
extern int16_t cr_mode;
// Base count for the pause between steps of an opening or closing effect.
extern int16_t effect_delay;
inline constexpr int kTabStops = 20;
extern int16_t tab_stops[kTabStops];
// The cursor when no window is open; otherwise a copy of the current
// window's cursor.
extern int32_t cursor_row;
extern int16_t cursor_col;

// The two primitives all drawing ends in: write or read n cells of screen
// row `row` from column `col`, in the current video I/O mode.
void VideoWrite(int row, int col, const Cell* cells, int n);
void VideoRead(int row, int col, Cell* cells, int n);

// BIOS services the kit uses.
void BiosSetCursor(int row, int col);
// Scrolls the rectangle up (function 06h) or down (07h) by `lines` (0
// clears it), filling with blanks in `attr`.
void BiosScroll(bool up, int lines, int top, int left, int bottom, int right, int attr);

// Reads the 25 screen rows into the composite image and copies them into
// the background image.
void TakeScreenAsBackground();

// The kit's program-wide state (screen, windows, keys, bindings, status
// line, menus, forms, the editor) is reset by pc::ResetProgramState()
// (platform/program_state.h): each kit file joins it with a reset of its
// own that frees what the file allocated and puts its globals back to
// their starting values.

}  // namespace winkit
