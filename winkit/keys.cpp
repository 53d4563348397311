// Reading keys: the push-back queue, DOS console input, the filter, the
// idle callback, the help key and the window move key; and the beep.
#include "winkit/keys.h"

#include <algorithm>
#include <array>

#include "platform/machine.h"
#include "platform/program_state.h"
#include "winkit/window.h"
#include "winkit/winmove.h"

// Turns DOS keyboard input and queued keys into one stream of 16-bit key codes. KeyGet takes a key
// from the queue or from DOS, passes it through the filter, and then either uses it up for help or
// a window move or returns it. The queue, the callbacks and the flags in namespace winkit are
// shared state, which ResetKeys restores together with the key assignments.
int16_t KeyFieldUp = KEY_UP;
int16_t KeyFieldDown = KEY_DOWN;
int16_t KeyCursorRight = KEY_RIGHT;
int16_t KeyCursorLeft = KEY_LEFT;
int16_t KeyCursorUp = KEY_UP;
int16_t KeyCursorDown = KEY_DOWN;
int16_t KeyNextPage = KEY_PGDN;
int16_t KeyPrevPage = KEY_PGUP;
int16_t KeyMenuUp = KEY_UP;
int16_t KeyMenuDown = KEY_DOWN;
int16_t KeyMenuLeft = KEY_LEFT;
int16_t KeyMenuRight = KEY_RIGHT;
int16_t KeyListNext = KEY_END;
int16_t KeyListPrev = KEY_HOME;
int16_t KeyListPageDown = KEY_CTRL_END;
int16_t KeyListPageUp = KEY_CTRL_HOME;
int16_t KeyRubOut = KEY_BACKSPACE;
int16_t KeyDeleteChar = KEY_DEL;
int16_t KeyToggleInsert = KEY_INS;
int16_t KeyFinish = KEY_CTRL_J;
int16_t KeyAbort = KEY_ESC;
int16_t KeyNumDelete = KEY_DEL;
int16_t KeyDecimalPoint = '.';
int16_t KeyNumExtra1 = ',';
int16_t KeyNumExtra2 = '$';

namespace {

// Kept as a constant so that ResetKeys can restore EditKeyTable; an entry's position is its slot,
// so the order matters.
constexpr std::array<int16_t, EDIT_KEY_COUNT> kDefaultEditKeys = {
    KEY_INS,    KEY_F7,        KEY_F8,        KEY_F9,        KEY_F10,      KEY_UP,
    KEY_DOWN,   KEY_LEFT,      KEY_RIGHT,     KEY_CTRL_A,    KEY_CTRL_F,   KEY_CTRL_Y,
    KEY_CTRL_Z, KEY_CTRL_W,    KEY_PGUP,      KEY_PGDN,      KEY_HOME,     KEY_END,
    KEY_ESC,    KEY_CTRL_PGUP, KEY_CTRL_PGDN, KEY_CTRL_HOME, KEY_CTRL_END, KEY_TAB,
    KEY_ALT_M,  KEY_ALT_C,     KEY_ALT_X,     KEY_ALT_P,     KEY_ALT_S,
};

int16_t push_back[winkit::kPushBackLimit];
int16_t push_back_count = 0;
KeyFilterFn key_filter = nullptr;
KeyIdleFn idle_callback = nullptr;
KeyHelpFn help_function = nullptr;
const void* help_context = nullptr;

int16_t I16(int v) { return static_cast<int16_t>(v); }

// Int 21h function 07h waits for a character and does not echo it.
uint8_t DosReadByte() {
  pc::Regs r;
  r.ax = 0x0700;
  pc::Int86(0x21, r);
  return r.al();
}

// Takes the oldest queued key and closes the gap, or reads DOS when the queue is empty. With 65
// and 328 queued it returns 65 and moves 328 to index 0.
int16_t ReadOneKey() {
  if (push_back_count > 0) {
    const int16_t key = push_back[0];
    std::copy(push_back + 1, push_back + push_back_count, push_back);
    --push_back_count;
    winkit::last_key_extended = (key & 256) != 0 ? 1 : 0;
    return key;
  }
  const uint8_t first = DosReadByte();
  if (first != 0) {
    winkit::last_key_extended = 0;
    return first;
  }
  // DOS delivers an extended key as a zero byte followed by its scan code, so the second byte must
  // be read at once or it would pass for an ordinary character. Up arrives as 0, 72 and becomes
  // 256 + 72 = 328.
  winkit::last_key_extended = 1;
  return I16(256 + DosReadByte());
}

// Calls the help function with the cursor kept as it was.
void RunHelp() {
  const int16_t window = WinCurrent;
  const int32_t row = winkit::cursor_row;
  const int16_t col = winkit::cursor_col;
  // KeyGet tests this flag, so a help function that reads keys gets the help key as a plain key
  // instead of starting help again.
  winkit::in_help = 1;
  help_function();
  winkit::in_help = 0;
  // The window's own cursor is put back only if help left the same window current; the shared
  // cursor below is restored in either case.
  if (WinCurrent == window) {
    if (WinRecord* w = winkit::OpenWindow(window)) {
      w->cursor_row = row;
      w->cursor_col = col;
    }
  }
  winkit::cursor_row = row;
  winkit::cursor_col = col;
  winkit::PlaceCursor();
}

}  // namespace

std::array<int16_t, EDIT_KEY_COUNT> EditKeyTable = kDefaultEditKeys;

namespace winkit {

int16_t help_key = KEY_F1;
int16_t move_key = KEY_F2;
int16_t in_help = 0;
int16_t move_in_progress = 0;
int16_t last_key_extended = 0;
int16_t beep_flag = 1;

namespace {

// Apart from EditKeyTable, this repeats the initial values given at the definitions, so a new
// default has to be entered in both places.
void ResetKeys() {
  KeyFieldUp = KEY_UP;
  KeyFieldDown = KEY_DOWN;
  KeyCursorRight = KEY_RIGHT;
  KeyCursorLeft = KEY_LEFT;
  KeyCursorUp = KEY_UP;
  KeyCursorDown = KEY_DOWN;
  KeyNextPage = KEY_PGDN;
  KeyPrevPage = KEY_PGUP;
  KeyMenuUp = KEY_UP;
  KeyMenuDown = KEY_DOWN;
  KeyMenuLeft = KEY_LEFT;
  KeyMenuRight = KEY_RIGHT;
  KeyListNext = KEY_END;
  KeyListPrev = KEY_HOME;
  KeyListPageDown = KEY_CTRL_END;
  KeyListPageUp = KEY_CTRL_HOME;
  KeyRubOut = KEY_BACKSPACE;
  KeyDeleteChar = KEY_DEL;
  KeyToggleInsert = KEY_INS;
  KeyFinish = KEY_CTRL_J;
  KeyAbort = KEY_ESC;
  KeyNumDelete = KEY_DEL;
  KeyDecimalPoint = '.';
  KeyNumExtra1 = ',';
  KeyNumExtra2 = '$';
  EditKeyTable = kDefaultEditKeys;

  push_back_count = 0;
  key_filter = nullptr;
  idle_callback = nullptr;
  help_function = nullptr;
  help_context = nullptr;
  help_key = KEY_F1;
  move_key = KEY_F2;
  in_help = 0;
  move_in_progress = 0;
  last_key_extended = 0;
  beep_flag = 1;
  ResetBindings();
}

// Each file of the kit joins the program's state with its own reset.
const pc::ProgramStateReset joined{"winkit", ResetKeys};

}  // namespace

}  // namespace winkit

int16_t KeyReady() {
  if (push_back_count > 0) return 1;
  pc::Regs r;
  r.ax = 0x0B00;
  pc::Int86(0x21, r);
  return r.al() != 0 ? 1 : 0;
}

int16_t KeyGet() {
  for (;;) {
    // Polling comes first because the DOS read blocks, which would keep the idle callback from
    // running.
    while (KeyReady() == 0) {
      if (idle_callback != nullptr) idle_callback();
    }
    int16_t key = ReadOneKey();
    if (key_filter != nullptr) {
      // The filter sees pushed-back keys too, and since it runs before the tests below it can
      // swallow the help and move keys or produce them from others.
      key = key_filter(key);
      if (key == 0) continue;
    }
    if (help_context != nullptr && help_function != nullptr && winkit::in_help == 0 &&
        key == winkit::help_key) {
      RunHelp();
      continue;
    }
    if (winkit::open_count > 0 && winkit::move_in_progress == 0 && winkit::move_key != 0 &&
        key == winkit::move_key) {
      winkit::MoveAndSize();
      winkit::PlaceCursor();
      continue;
    }
    return key;
  }
}

// Appends at the end, so keys come back in the order they were pushed; a full queue refuses the
// new key.
int16_t KeyPush(int key) {
  if (push_back_count >= winkit::kPushBackLimit) return -1;
  push_back[push_back_count++] = I16(key);
  return 0;
}

KeyFilterFn KeySetFilter(KeyFilterFn filter) {
  const KeyFilterFn previous = key_filter;
  key_filter = filter;
  return previous;
}

KeyIdleFn KeySetIdle(KeyIdleFn idle) {
  const KeyIdleFn previous = idle_callback;
  idle_callback = idle;
  return previous;
}

KeyHelpFn KeySetHelp(KeyHelpFn help) {
  const KeyHelpFn previous = help_function;
  help_function = help;
  return previous;
}

const void* HelpContext(const void* context) {
  const void* previous = help_context;
  help_context = context;
  return previous;
}

int16_t SetHelpKey(int key) {
  const int16_t previous = winkit::help_key;
  winkit::help_key = I16(key);
  return previous;
}

// A key of 0 turns moving off in KeyGet.
int16_t SetMoveKey(int key) {
  const int16_t previous = winkit::move_key;
  winkit::move_key = I16(key);
  return previous;
}

void Beep() {
  if (winkit::beep_flag == 0) return;
  pc::Regs r;
  r.ax = 0x0200;
  r.dx = 7;
  pc::Int86(0x21, r);
}

int16_t BeepMode(int mode) {
  switch (mode) {
    case 0:
      winkit::beep_flag = 0;
      return 0;
    case 1:
      winkit::beep_flag = 1;
      return 0;
    case 2:
      winkit::beep_flag = winkit::beep_flag != 0 ? 0 : 1;
      return 0;
    default:
      return -1;
  }
}
