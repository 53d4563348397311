// PC key codes as the workstation's programs read them: 1-255 for an
// ordinary key (its character), 256 + scan code for an extended key (DOS
// gives those as a 0 byte followed by the scan code).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::key {

constexpr uint16_t Extended(uint8_t scan) { return static_cast<uint16_t>(0x100 | scan); }
constexpr bool IsExtended(uint16_t code) { return code >= 0x100; }

inline constexpr uint16_t kBackspace = 8;
inline constexpr uint16_t kTab = 9;
inline constexpr uint16_t kCtrlEnter = 10;
inline constexpr uint16_t kEnter = 13;
inline constexpr uint16_t kEsc = 27;

inline constexpr uint16_t kCtrlAt = Extended(0x03);  // Ctrl-@ / Ctrl-Space: the 0 byte
inline constexpr uint16_t kShiftTab = Extended(0x0F);
inline constexpr uint16_t kF1 = Extended(0x3B);  // F1-F10: 3Bh-44h
inline constexpr uint16_t kF11 = Extended(0x85);
inline constexpr uint16_t kF12 = Extended(0x86);
inline constexpr uint16_t kHome = Extended(0x47);
inline constexpr uint16_t kUp = Extended(0x48);
inline constexpr uint16_t kPgUp = Extended(0x49);
inline constexpr uint16_t kLeft = Extended(0x4B);
inline constexpr uint16_t kRight = Extended(0x4D);
inline constexpr uint16_t kEnd = Extended(0x4F);
inline constexpr uint16_t kDown = Extended(0x50);
inline constexpr uint16_t kPgDn = Extended(0x51);
inline constexpr uint16_t kIns = Extended(0x52);
inline constexpr uint16_t kDel = Extended(0x53);
inline constexpr uint16_t kCtrlLeft = Extended(0x73);
inline constexpr uint16_t kCtrlRight = Extended(0x74);
inline constexpr uint16_t kCtrlEnd = Extended(0x75);
inline constexpr uint16_t kCtrlPgDn = Extended(0x76);
inline constexpr uint16_t kCtrlHome = Extended(0x77);
inline constexpr uint16_t kCtrlPgUp = Extended(0x84);

// F1-F12 with no modifier (column 0), Shift (1), Ctrl (2) or Alt (3).
constexpr uint16_t Function(int n, int modifier_column = 0) {
  constexpr uint8_t kF1To10[4] = {0x3B, 0x54, 0x5E, 0x68};
  constexpr uint8_t kF11To12[4] = {0x85, 0x87, 0x89, 0x8B};
  if (n < 1 || n > 12 || modifier_column < 0 || modifier_column > 3) return 0;
  const auto col = static_cast<size_t>(modifier_column);
  if (n <= 10) return Extended(static_cast<uint8_t>(kF1To10[col] + n - 1));
  return Extended(static_cast<uint8_t>(kF11To12[col] + (n - 11)));
}

// The scan code of letter or digit c with Alt held (Alt-A 1Eh ... Alt-0
// 81h), or 0 when Alt-c has none.
uint8_t AltScan(char c);

}  // namespace pc::key

namespace pc::key {

// The keys that have a name rather than a character.
enum class Named {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  BackTab,
  Enter,
};
inline constexpr int kNamedCount = static_cast<int>(Named::Enter) + 1;

// The PC codes of a named key alone and with Shift, Ctrl or Alt.
struct PcCodes {
  uint16_t plain, shift, ctrl, alt;
};
PcCodes CodesOf(Named k);

}  // namespace pc::key
