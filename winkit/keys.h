// The keyboard of the text window kit: key codes, the kit's key
// assignments, KeyGet with its push-back queue, filter, idle callback, help
// key and move key, key bindings, and the beep.
//
// Key codes are 16-bit: 1-255 for ordinary characters as read, 256 + scan
// code for extended keys.
#pragma once

#include <array>
#include <cstdint>

// Key codes.
inline constexpr int16_t KEY_CTRL_A = 1;
inline constexpr int16_t KEY_CTRL_F = 6;
inline constexpr int16_t KEY_BACKSPACE = 8;
inline constexpr int16_t KEY_TAB = 9;
inline constexpr int16_t KEY_CTRL_J = 10;  // also Ctrl-Enter
inline constexpr int16_t KEY_ENTER = 13;
inline constexpr int16_t KEY_CTRL_W = 23;
inline constexpr int16_t KEY_CTRL_Y = 25;
inline constexpr int16_t KEY_CTRL_Z = 26;
inline constexpr int16_t KEY_ESC = 27;
inline constexpr int16_t KEY_SPACE = 32;
inline constexpr int16_t KEY_ALT_P = 281;
inline constexpr int16_t KEY_ALT_S = 287;
inline constexpr int16_t KEY_ALT_X = 301;
inline constexpr int16_t KEY_ALT_C = 302;
inline constexpr int16_t KEY_ALT_M = 306;
inline constexpr int16_t KEY_F1 = 315;
inline constexpr int16_t KEY_F2 = 316;
inline constexpr int16_t KEY_F4 = 318;
inline constexpr int16_t KEY_F7 = 321;
inline constexpr int16_t KEY_F8 = 322;
inline constexpr int16_t KEY_F9 = 323;
inline constexpr int16_t KEY_F10 = 324;
inline constexpr int16_t KEY_HOME = 327;
inline constexpr int16_t KEY_UP = 328;
inline constexpr int16_t KEY_PGUP = 329;
inline constexpr int16_t KEY_LEFT = 331;
inline constexpr int16_t KEY_RIGHT = 333;
inline constexpr int16_t KEY_END = 335;
inline constexpr int16_t KEY_DOWN = 336;
inline constexpr int16_t KEY_PGDN = 337;
inline constexpr int16_t KEY_INS = 338;
inline constexpr int16_t KEY_DEL = 339;
inline constexpr int16_t KEY_CTRL_END = 373;
inline constexpr int16_t KEY_CTRL_PGDN = 374;
inline constexpr int16_t KEY_CTRL_HOME = 375;
inline constexpr int16_t KEY_CTRL_PGUP = 388;

// The keys the kit's components react to (the programs keep the defaults).
extern int16_t KeyFieldUp;       // leave a field upwards (Up)
extern int16_t KeyFieldDown;     // leave a field downwards (Down)
extern int16_t KeyCursorRight;   // Right: field editing, window output
extern int16_t KeyCursorLeft;    // Left
extern int16_t KeyCursorUp;      // Up: window output, numeric fields
extern int16_t KeyCursorDown;    // Down
extern int16_t KeyNextPage;      // PgDn
extern int16_t KeyPrevPage;      // PgUp
extern int16_t KeyMenuUp;        // Up
extern int16_t KeyMenuDown;      // Down
extern int16_t KeyMenuLeft;      // Left
extern int16_t KeyMenuRight;     // Right
extern int16_t KeyListNext;      // End: next choice-list entry
extern int16_t KeyListPrev;      // Home: previous entry
extern int16_t KeyListPageDown;  // Ctrl-End: a window height down
extern int16_t KeyListPageUp;    // Ctrl-Home: a window height up
extern int16_t KeyRubOut;        // Backspace
extern int16_t KeyDeleteChar;    // Del
extern int16_t KeyToggleInsert;  // Ins
extern int16_t KeyFinish;        // Ctrl-J: finish the form
extern int16_t KeyAbort;         // Esc
extern int16_t KeyNumDelete;     // Del in numeric fields
extern int16_t KeyDecimalPoint;  // '.'
extern int16_t KeyNumExtra1;     // ','
extern int16_t KeyNumExtra2;     // '$' (also a digit position in numeric pictures)

// The editor's 29 command keys, slot 1 at index 0 (copied into every
// editor when it is opened).
inline constexpr int EDIT_KEY_COUNT = 29;
extern std::array<int16_t, EDIT_KEY_COUNT> EditKeyTable;

// Functions the kit calls.
using KeyFilterFn = int16_t (*)(int16_t key);  // 0 = key consumed
using KeyIdleFn = void (*)();
using KeyHelpFn = void (*)();

// One bound key, in a list whose newest record is first.
inline constexpr uint16_t KEY_BINDING_CHECK = 32109;
struct KeyBinding;
using KeyBoundFn = int16_t (*)(int16_t key, KeyBinding* binding);
struct KeyBinding {
  uint16_t check;
  KeyBinding* next;
  int16_t key;
  KeyBoundFn function;  // may be null
  int32_t argument;     // the caller's, kept for the function
};

// The next key: pushed-back keys first, then the keyboard (calling the idle
// callback while nothing is typed), through the filter; the help key and the
// move key are handled here and never returned while they act.
int16_t KeyGet();
// Queues a key for KeyGet; -1 when 99 keys are queued already.
int16_t KeyPush(int key);
// Non-zero when a pushed-back key is queued or a key is waiting.
int16_t KeyReady();
int16_t KeyDefine(int key, KeyBoundFn function, int32_t argument);
int16_t KeyUndefine(int key);
// A filter: the key unchanged, or what its bound function returned.
int16_t KeyDispatch(int16_t key);
KeyFilterFn KeySetFilter(KeyFilterFn filter);
KeyIdleFn KeySetIdle(KeyIdleFn idle);
KeyHelpFn KeySetHelp(KeyHelpFn help);
// The help context (null = none, help is not offered); returns the previous.
const void* HelpContext(const void* context);
int16_t SetHelpKey(int key);
int16_t SetMoveKey(int key);
void Beep();
// 0 off, 1 on, 2 toggle; -1 for another value.
int16_t BeepMode(int mode);

namespace winkit {

inline constexpr int kPushBackLimit = 99;

// State of the keyboard shared with the other kit components.
extern int16_t help_key;
extern int16_t move_key;
extern int16_t in_help;
extern int16_t move_in_progress;
extern int16_t last_key_extended;
extern int16_t beep_flag;
extern KeyBinding* key_bindings;
void ResetBindings();

}  // namespace winkit
