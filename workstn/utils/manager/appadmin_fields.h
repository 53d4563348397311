// The pieces every appadmin dialog is made of: windows that must open,
// texts that fill a field exactly, one-field forms, the answer checks and
// the wait for the first key of a field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winkit/forms.h"

namespace appadmin {

// Attributes the dialogs pass directly.
inline constexpr int kLabelAttr = 0x0B;    // bright cyan on black
inline constexpr int kEditedAttr = 0x30;   // black on cyan
inline constexpr int kKeyHelpAttr = 0x1E;  // yellow on blue
inline constexpr int kPlacedAttr = 0x06;   // a text shown where a field would be
inline constexpr int kCountAttr = 0x04;    // red on black

// Pictures of the text fields.
inline constexpr const char* kPicture15 = "xxxxxxxxxxxxxxx";
inline constexpr const char* kPicture16 = "xxxxxxxxxxxxxxxx";
inline constexpr const char* kPicture32 = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
inline constexpr const char* kPicture47 = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
inline constexpr const char* kPicture50 = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

// WinOpen, or TerminalError(failure) when the window cannot be opened.
int16_t open_or_die(int top, int left, int bottom, int right, const char* title, unsigned flags,
                    int rows, int cols, int scheme, const char* failure);

// Fills field with exactly width characters: text up to its end or width
// characters, whichever comes first, then blanks; then a NUL. A null text
// gives blanks only.
void fill_field(char* field, int width, const char* text);

// A new text of at least size bytes (more when text needs more) holding a
// copy of text; storage from alloc_or_die.
char* new_text(const char* text, size_t size);

// Adds one text field (flags 2048, edited in 0x30) in window win and reads
// it alone. Returns the key that ended it (27 for Esc: field untouched).
int16_t read_field(int16_t win, int row, int col, char* field, const char* picture,
                   FieldValidateFn validate, const char* help, int attr_rest);

// Answer checks for fields (0 accepts). The letter checks turn the text to
// upper case in place first. A refusal beeps, even though the program keeps
// the beep switched off otherwise.
int16_t check_digit(char* text, FormRecord* form);  // a number 0 to 9
int16_t check_m_or_c(char* text, FormRecord* form);
int16_t check_n_or_y(char* text, FormRecord* form);
int16_t check_d_or_w(char* text, FormRecord* form);
int16_t check_n_i_or_p(char* text, FormRecord* form);

// True when a and b are equal once the letters a to z are taken in upper
// case.
bool same_ignoring_case(const char* a, const char* b);

// A volume ID as typed: leading blanks and tabs skipped, then hexadecimal
// digits up to the first other character; no digit gives 0.
uint32_t read_hex(const char* text);

// The first-key wait of a field that the Volumes window may fill. Remembers
// the dialog window win and its cursor (moved `cursor_shift` columns on), covers the field's screen
// cells (row, left to right) with an empty placeholder, opens a row-24 command window with help,
// and reads keys until one other than F1 arrives. Esc and TAB are returned as they are; any other
// key is pushed back for the field and returned. The command window stays open: its handle is left
// in *command_win.
int16_t wait_first_key(int16_t win, int row, int left, int right, int cursor_shift,
                       const char* help, const char* command_failure, int16_t* command_win);

// A row-24 window saying " Hit any key" and one key read; true unless it
// was Esc.
bool hit_any_key();

}  // namespace appadmin
