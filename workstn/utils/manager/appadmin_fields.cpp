/*
 * Builds and runs the small parts of the dialogs: windows, padded field texts, one-field forms,
 * answer checks and key waits. A caller usually fills a buffer with fill_field, lets read_field
 * edit it in place with one of the checks as validator, and keeps the result with new_text. The
 * checks share one refusal path, which beeps and returns the nonzero answer that rejects a text.
 * wait_first_key runs before a field is read and leaves the dialog's window and cursor in shared
 * variables.
 */
#include "workstn/utils/manager/appadmin_fields.h"

#include <cstring>

#include "database/app_list.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

int16_t open_or_die(int top, int left, int bottom, int right, const char* title, unsigned flags,
                    int rows, int cols, int scheme, const char* failure) {
  const int16_t w = WinOpen(top, left, bottom, right, title, flags, rows, cols, scheme, ' ');
  if (w == -1) TerminalError(failure);
  return w;
}

// The buffer needs width + 1 bytes. With width 4, "AB" becomes AB and two blanks, and "ABCDE"
// becomes ABCD.
void fill_field(char* field, int width, const char* text) {
  int n = 0;
  if (text != nullptr) {
    while (n < width && text[n] != '\0') {
      field[n] = text[n];
      ++n;
    }
  }
  while (n < width) field[n++] = ' ';
  field[width] = '\0';
}

char* new_text(const char* text, size_t size) {
  const size_t needed = std::strlen(text) + 1;
  // The larger size wins: with size 33, "ABC" needs 4 bytes but gets 33, while a text of 40
  // characters gets 41.
  const size_t bytes = needed > size ? needed : size;
  // Texts come from fields or from records of the file, whose 16-bit
  // lengths hold the text with its NUL: the size always fits.
  auto* copy = static_cast<char*>(alloc_or_die(static_cast<uint16_t>(bytes), 1));
  std::memcpy(copy, text, needed);
  return copy;
}

int16_t read_field(int16_t win, int row, int col, char* field, const char* picture,
                   FieldValidateFn validate, const char* help, int attr_rest) {
  FieldAdd(nullptr, win, row, col, field, picture, validate, help, nullptr, kEditedAttr, attr_rest,
           -1, FIELD_TEXT, nullptr, nullptr, nullptr);
  return FormRead();
}

namespace {

// The one place the program lets the kit beep.
int16_t refuse() {
  // The mode goes back to 0, not to an earlier value, so the beep is off after every refusal.
  BeepMode(1);
  Beep();
  BeepMode(0);
  return 1;
}

void to_upper(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - ('a' - 'A'));
  }
}

int16_t check_letters(char* text, const char* letters) {
  to_upper(text);
  // The empty text is tested first because strchr also finds the NUL that ends letters, which
  // would accept it.
  if (text[0] != '\0' && std::strchr(letters, text[0]) != nullptr) return 0;
  return refuse();
}

}  // namespace

int16_t check_digit(char* text, FormRecord* /*form*/) {
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p < '0' || *p > '9') return refuse();
  // The value is checked, not the number of digits: "007" gives 7 and passes, "12" is refused.
  // Blanks after the number end the loop and do no harm.
  int value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  return value <= 9 ? 0 : refuse();
}

int16_t check_m_or_c(char* text, FormRecord* /*form*/) { return check_letters(text, "MC"); }
int16_t check_n_or_y(char* text, FormRecord* /*form*/) { return check_letters(text, "NY"); }
int16_t check_d_or_w(char* text, FormRecord* /*form*/) { return check_letters(text, "DW"); }
int16_t check_n_i_or_p(char* text, FormRecord* /*form*/) { return check_letters(text, "NIP"); }

bool same_ignoring_case(const char* a, const char* b) {
  const auto fold = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
  };
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  // The loop stops at the end of the shorter text, so only texts ending together are equal: "AB"
  // against "ABC" compares NUL with C.
  return *a == *b;
}

uint32_t read_hex(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  uint32_t value = 0;
  for (;; ++p) {
    uint32_t digit = 0;
    if (*p >= '0' && *p <= '9') {
      digit = static_cast<uint32_t>(*p - '0');
    } else if (*p >= 'a' && *p <= 'f') {
      digit = static_cast<uint32_t>(*p - 'a' + 10);
    } else if (*p >= 'A' && *p <= 'F') {
      digit = static_cast<uint32_t>(*p - 'A' + 10);
    } else {
      break;
    }
    // "1aF" goes through 1, 26 and 431. Beyond eight digits the highest ones drop out of the 32
    // bits, so "123456789" gives 23456789h.
    value = value * 16 + digit;
  }
  return value;
}

int16_t wait_first_key(int16_t win, int row, int left, int right, int cursor_shift,
                       const char* help, const char* command_failure, int16_t* command_win) {
  dialog_win = win;
  // The cursor is read before the two windows below are opened, and put back once they are up.
  WinGetCursor(dialog_win, &dialog_row, &dialog_col);
  dialog_col = static_cast<int16_t>(dialog_col + cursor_shift);
  // Unlike the command window, the placeholder may fail to open: the wait then runs without it,
  // and -1 is not closed.
  const int16_t placeholder = WinOpen(row, left, row, right, nullptr, WIN_SHOWN, 0, 0, 4, ' ');
  *command_win = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 2, command_failure);
  WinPutsAtAttr(*command_win, 0, 0, help, kKeyHelpAttr);
  // The dialog takes the keyboard and the cursor again, but stays under the
  // placeholder: WinSelect would bring it back over it.
  WinCurrent = dialog_win;
  WinSetCursor(dialog_win, dialog_row, dialog_col);
  awaiting_first_key = 1;
  int16_t key = KeyGet();
  while (key == KEY_F1) key = KeyGet();
  awaiting_first_key = 0;
  if (placeholder != -1) WinClose(placeholder);
  // Pushed back so that the field read next receives the key as its first input; otherwise the
  // first character typed would be lost.
  if (key != KEY_ESC && key != KEY_TAB) KeyPush(key);
  return key;
}

bool hit_any_key() {
  const int16_t w = open_or_die(24, 0, 24, 53, nullptr, WIN_SHOWN, 0, 0, 2,
                                "Unable to open commandWin5.  Aborting");
  WinPutsAtAttr(w, 0, 0, " Hit any key", kKeyHelpAttr);
  const int16_t key = KeyGet();
  WinClose(w);
  return key != KEY_ESC;
}

}  // namespace appadmin
