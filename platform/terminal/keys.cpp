/*
 * Computes the extended codes for Alt with a character from keyboard row positions, and gives the
 * four codes of a named key from a switch whose default handles the function keys by arithmetic.
 */
#include "platform/terminal/keys.h"

#include <cctype>
#include <cstddef>

namespace pc::key {

uint8_t AltScan(char c) {
  // The letters in the order of their scan codes, row by row of the keyboard.
  static constexpr char kTopRow[] = "qwertyuiop";  // 10h-19h
  static constexpr char kHomeRow[] = "asdfghjkl";  // 1Eh-26h
  static constexpr char kBottomRow[] = "zxcvbnm";  // 2Ch-32h
  // Only the letter rows use the lowered copy. 'X' is at index 1 of the bottom row, so it gives
  // 2Ch + 1 = 2Dh.
  const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; kTopRow[i] != 0; ++i) {
    if (kTopRow[i] == l) return static_cast<uint8_t>(0x10 + i);
  }
  for (int i = 0; kHomeRow[i] != 0; ++i) {
    if (kHomeRow[i] == l) return static_cast<uint8_t>(0x1E + i);
  }
  for (int i = 0; kBottomRow[i] != 0; ++i) {
    if (kBottomRow[i] == l) return static_cast<uint8_t>(0x2C + i);
  }
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
  // 0 follows 9 on the keyboard, so it takes the code after 80h.
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

// The values stand in the order plain, shift, ctrl, alt. Keys with no Shift code of their own
// repeat the plain one.
PcCodes CodesOf(Named k) {
  switch (k) {
    case Named::Up:
      return {kUp, kUp, Extended(0x8D), Extended(0x98)};
    case Named::Down:
      return {kDown, kDown, Extended(0x91), Extended(0xA0)};
    case Named::Left:
      return {kLeft, kLeft, kCtrlLeft, Extended(0x9B)};
    case Named::Right:
      return {kRight, kRight, kCtrlRight, Extended(0x9D)};
    case Named::Home:
      return {kHome, kHome, kCtrlHome, Extended(0x97)};
    case Named::End:
      return {kEnd, kEnd, kCtrlEnd, Extended(0x9F)};
    case Named::PgUp:
      return {kPgUp, kPgUp, kCtrlPgUp, Extended(0x99)};
    case Named::PgDn:
      return {kPgDn, kPgDn, kCtrlPgDn, Extended(0xA1)};
    case Named::Ins:
      return {kIns, kIns, Extended(0x92), Extended(0xA2)};
    case Named::Del:
      return {kDel, kDel, Extended(0x93), Extended(0xA3)};
    case Named::BackTab:
      return {kShiftTab, kShiftTab, Extended(0x94), Extended(0xA5)};
    case Named::Enter:
      return {kEnter, kEnter, kCtrlEnter, Extended(0x1C)};
    default: {
      // Relies on F1 to F12 being consecutive in Named: F5 gives n = 5, and with Ctrl 5Eh + 4 =
      // 62h. A new key without its own case would land here, and Function returns 0 outside 1 to
      // 12.
      const int n = static_cast<int>(k) - static_cast<int>(Named::F1) + 1;
      return {Function(n, 0), Function(n, 1), Function(n, 2), Function(n, 3)};
    }
  }
}

}  // namespace pc::key
