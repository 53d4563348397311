// The text editor: a small full-screen editor running in a window on a
// fixed-size buffer, with hard and soft line ends, word wrap at the window
// width, justification, block copy, cut and paste, a forward search and a
// table of command keys copied into every editor.
//
// The text is a run of bytes ended by one end byte (1Ah). Inside it 0Ah is
// a hard line end (Enter), 8Ah a soft line end made by word wrap and A0h a
// hard space put in by justification. A buffer of capacity n holds at most
// n - 2 characters besides the end byte.
#pragma once

#include <cstdint>

#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"

namespace crt {
struct File;
}

inline constexpr uint16_t EDITOR_CHECK = 32583;

inline constexpr uint8_t EDIT_HARD_END = 0x0A;
inline constexpr uint8_t EDIT_SOFT_END = 0x8A;
inline constexpr uint8_t EDIT_HARD_SPACE = 0xA0;
inline constexpr uint8_t EDIT_END_BYTE = 0x1A;

// Slots of the command key table (index = slot - 1).
enum EditKeySlot : int {
  EDIT_KEY_INSERT = 0,
  EDIT_KEY_JUSTIFY,
  EDIT_KEY_LINE_ENDS,
  EDIT_KEY_8BIT,
  EDIT_KEY_REWRAP,
  EDIT_KEY_UP,
  EDIT_KEY_DOWN,
  EDIT_KEY_LEFT,
  EDIT_KEY_RIGHT,
  EDIT_KEY_WORD_LEFT,
  EDIT_KEY_WORD_RIGHT,
  EDIT_KEY_DELETE_LINE,
  EDIT_KEY_SCROLL_UP,
  EDIT_KEY_SCROLL_DOWN,
  EDIT_KEY_PAGE_UP,
  EDIT_KEY_PAGE_DOWN,
  EDIT_KEY_HOME,
  EDIT_KEY_END,
  EDIT_KEY_EXIT,
  EDIT_KEY_TEXT_START,
  EDIT_KEY_TEXT_END,
  EDIT_KEY_WINDOW_TOP,
  EDIT_KEY_WINDOW_BOTTOM,
  EDIT_KEY_TAB,
  EDIT_KEY_MARK,
  EDIT_KEY_COPY,
  EDIT_KEY_CUT,
  EDIT_KEY_PASTE,
  EDIT_KEY_SEARCH,
};

struct EditRecord {
  uint16_t check;
  int16_t needs_reformat;  // EditRun first finds the end byte and re-wraps all
  uint8_t* text;
  int16_t capacity;
  uint8_t* cursor;
  int16_t cursor_offset;
  uint8_t* end;    // the end byte
  int16_t length;  // characters before the end byte
  uint8_t* top;    // first character of the window's top row
  int16_t top_offset;
  int16_t cursor_row, cursor_line, cursor_col;
  int16_t win;
  WinRecord* window;
  int16_t display_mask;  // 7Fh, or FFh with 8-bit display
  int16_t insert_mode;   // 0 overwrite (after EditOpen), 1 insert
  int16_t justify;
  int16_t show_line_ends;
  int16_t last_key;
  int16_t exit_flag;
  int16_t raw_save;  // 1: EditSave writes every line end as a single line feed
  uint8_t* mark;     // block start while marking, else null
  int16_t mark_line, mark_col;
  uint8_t* scrap;
  int16_t scrap_length;
  int16_t keys[EDIT_KEY_COUNT];
  crt::File* file;
  // Kept by the kit.
  winkit::Cell* line_buffer;  // one window row
  int16_t width, height;      // of the window's inside
  int16_t top_line;           // line number of the top row
  int16_t mark_offset;
  int16_t full_reported;  // "Edit buffer is full" shown for this key already
  // The end was set by EditSetText or EditLoad; otherwise the program wrote
  // the text straight into the buffer and EditRun finds its end byte once.
  int16_t end_known;
};

// Hooks (null unless a program sets them). A non-zero result of the first
// two skips the rest of that pass of the editing loop.
using EditHookFn = int16_t (*)(EditRecord* editor);
extern EditHookFn EditHookBeforeKey;
extern EditHookFn EditHookAfterCommand;
extern EditHookFn EditHookAfterChar;

// Opens the editor's window (WinOpenDefault, so with WinDefaultFlags) over
// the rectangle and an empty text. Null when memory runs out (KitErrno 1)
// or the window cannot be opened.
EditRecord* EditOpen(int top, int left, int bottom, int right, int capacity);
// Edits until the exit key; the text is then in the buffer.
void EditRun(EditRecord* editor);
// Closes the window and frees the text, scrap and record. 0; -1 with
// KitErrno 16 when editor is not an editor.
int16_t EditClose(EditRecord* editor);
// Reads a file into the empty buffer. 0; -1 refused, failed or the buffer
// filled up (KitErrno 17); 1 when the prompt window cannot be opened.
int16_t EditLoad(EditRecord* editor, const char* fileName);
// Writes the text to a file. 0; -1 (KitErrno 18); 1 when the prompt
// window cannot be opened.
int16_t EditSave(EditRecord* editor, const char* fileName);
// Puts text into the empty buffer the way stored scripts are loaded:
// carriage returns and A0h dropped, a tab as four blanks, 8Dh followed by
// 0Ah as a soft line end. 0; -1 when the buffer filled up (KitErrno 17,
// the text is cut there). EditRun re-wraps it first.
int16_t EditSetText(EditRecord* editor, const char* text, int length);
