/*
 * Keeps typed keys as 16-bit words in a ring buffer in the BIOS data area and serves int 16h and
 * byte-wise DOS reads from it, turning to the console when the buffer yields no word. Keys join at
 * the tail and leave at the head, and equal offsets mean empty. InstallKeyboard has to set both
 * offsets before the other buffer functions are used. Where a console is needed and there is none,
 * the program ends.
 */
#include "platform/bios/keyboard.h"

#include <cstdio>

#include "platform/bios/video.h"
#include "platform/console.h"
#include "platform/program.h"

namespace pc {

namespace {

constexpr uint16_t kHead = 0x1A;
constexpr uint16_t kTail = 0x1C;
constexpr uint16_t kStart = 0x1E;
constexpr uint16_t kEnd = 0x3E;
constexpr uint16_t kShiftFlags = 0x17;

// Steps a buffer offset to the next slot; after 3Ch comes 3Eh, one past the last slot, which wraps
// to 1Eh.
uint16_t Next(uint16_t at) {
  at = static_cast<uint16_t>(at + 2);
  return at >= kEnd ? kStart : at;
}

// Scan codes of the PC keyboard by character (US layout): letters, digits,
// punctuation and the control characters of their keys.
uint8_t ScanOf(uint8_t c) {
  static constexpr char kRow1[] = "1234567890-=";
  static constexpr char kRow1Shift[] = "!@#$%^&*()_+";
  static constexpr char kLetters[] = "qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
  static constexpr char kLettersShift[] = "QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
  static constexpr uint8_t kLetterScan[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                            0x19, 0x1A, 0x1B, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                                            0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2B, 0x2C, 0x2D,
                                            0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
  // These keys come before the Ctrl rule at the end, which would otherwise take Backspace (08h)
  // for Ctrl-H and give 23h instead of 0Eh.
  switch (c) {
    case 0x08:
      return 0x0E;
    case 0x09:
      return 0x0F;
    case 0x0D:
      return 0x1C;
    case 0x0A:
      return 0x1C;
    case 0x1B:
      return 0x01;
    case ' ':
      return 0x39;
    default:
      break;
  }
  for (int i = 0; i < 12; ++i) {
    if (c == kRow1[i] || c == kRow1Shift[i]) return static_cast<uint8_t>(0x02 + i);
  }
  // The tables run in parallel and must keep the same order and length: 'A' is found at index 12,
  // which gives 1Eh.
  for (size_t i = 0; i < sizeof kLetterScan; ++i) {
    if (c == kLetters[i] || c == kLettersShift[i]) return kLetterScan[i];
  }
  // Ctrl with a letter gives the letter's control character.
  if (c >= 1 && c <= 26) return ScanOf(static_cast<uint8_t>('a' + c - 1));
  return 0;
}

Console& KeyboardOrEnd() {
  Console* c = CurrentConsole();
  if (c == nullptr) {
    std::fprintf(stderr, "workstation: a key was read, but there is no keyboard\n");
    EndProgram(3);
  }
  return *c;
}

// One key from the console as a key word.
uint16_t ReadConsoleWord() {
  Console& c = KeyboardOrEnd();
  const uint8_t b = c.ReadKeyByte();
  if (b != 0) return KeyWordOf(b);
  // A zero byte announces an extended key and the next byte is its scan code: 00h, 48h becomes
  // 4800h.
  return static_cast<uint16_t>(c.ReadKeyByte() << 8);
}

void Int16(Machine& m, Regs& r) {
  Memory& mem = m.memory();
  uint16_t word = 0;
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      if (!KeyboardBufferTake(mem, word)) word = ReadConsoleWord();
      r.ax = word;
      break;
    case 0x01:
    case 0x11:
      // A key waiting at the console is moved into the buffer, so looking does not use it up and
      // the next 00h or 10h gets the same one.
      if (!KeyboardBufferPeek(mem, word) && KeyboardOrEnd().KeyByteReady()) {
        KeyboardBufferPut(mem, ReadConsoleWord());
      }
      r.zero = !KeyboardBufferPeek(mem, word);
      if (!r.zero) r.ax = word;
      break;
    case 0x02:
    case 0x12:
      r.set_al(mem.RealRead8(kBdaSegment, kShiftFlags));
      if (r.ah() == 0x12) r.set_ah(0);
      break;
    default:
      break;
  }
}

}  // namespace

uint16_t KeyWordOf(uint8_t character) {
  return static_cast<uint16_t>((ScanOf(character) << 8) | character);
}

bool KeyboardBufferPut(Memory& mem, uint16_t word) {
  const uint16_t tail = mem.RealRead16(kBdaSegment, kTail);
  const uint16_t next = Next(tail);
  // One slot stays free, since a tail that caught up with the head would read as empty; the 16
  // slots hold 15 words.
  if (next == mem.RealRead16(kBdaSegment, kHead)) return false;
  mem.RealWrite16(kBdaSegment, tail, word);
  mem.RealWrite16(kBdaSegment, kTail, next);
  return true;
}

bool KeyboardBufferPeek(const Memory& mem, uint16_t& word) {
  const uint16_t head = mem.RealRead16(kBdaSegment, kHead);
  if (head == mem.RealRead16(kBdaSegment, kTail)) return false;
  // An offset outside the slots counts as empty, so no other BIOS data is read as a key; word is
  // left as it was.
  if (head < kStart || head >= kEnd) return false;
  word = mem.RealRead16(kBdaSegment, head);
  return true;
}

bool KeyboardBufferTake(Memory& mem, uint16_t& word) {
  if (!KeyboardBufferPeek(mem, word)) return false;
  mem.RealWrite16(kBdaSegment, kHead, Next(mem.RealRead16(kBdaSegment, kHead)));
  return true;
}

void KeyboardBufferPushFront(Memory& mem, uint16_t word) {
  uint16_t head = mem.RealRead16(kBdaSegment, kHead);
  // Steps back one slot, from 1Eh round to 3Ch; when the buffer is full the word is dropped.
  head = head <= kStart ? static_cast<uint16_t>(kEnd - 2) : static_cast<uint16_t>(head - 2);
  if (head == mem.RealRead16(kBdaSegment, kTail)) return;
  mem.RealWrite16(kBdaSegment, head, word);
  mem.RealWrite16(kBdaSegment, kHead, head);
}

uint8_t KeyboardReadByte(Machine& m) {
  Memory& mem = m.memory();
  uint16_t word = 0;
  if (!KeyboardBufferTake(mem, word)) {
    Console& c = KeyboardOrEnd();
    const uint8_t b = c.ReadKeyByte();
    if (b != 0) return b;
    // An extended key: its scan code waits in the buffer for the next
    // read; a 0 scan code is Ctrl-Break.
    const uint8_t scan = c.ReadKeyByte();
    if (scan == 0) return 0x03;
    // The scan code goes into the low byte, so the next call takes it for a plain character: 48h
    // waits as 0048h and comes back as 48h.
    KeyboardBufferPushFront(mem, scan);
    return 0;
  }
  const auto character = static_cast<uint8_t>(word);
  const auto scan = static_cast<uint8_t>(word >> 8);
  // Ctrl-Break leaves the word 0000h; DOS reads it as Ctrl-C.
  if (word == 0) return 0x03;
  // An extended key: 0 now, its scan code on the next read.
  if (character == 0) KeyboardBufferPushFront(mem, scan);
  return character;
}

bool KeyboardByteReady(Machine& m) {
  uint16_t word = 0;
  return KeyboardBufferPeek(m.memory(), word) || KeyboardOrEnd().KeyByteReady();
}

void InstallKeyboard(Machine& m) {
  Memory& mem = m.memory();
  mem.RealWrite16(kBdaSegment, kHead, kStart);
  mem.RealWrite16(kBdaSegment, kTail, kStart);
  // The buffer's bounds are stored for programs to read; the functions here go by kStart and kEnd,
  // whatever these words hold.
  mem.RealWrite16(kBdaSegment, 0x80, kStart);
  mem.RealWrite16(kBdaSegment, 0x82, kEnd);
  m.SetVector(0x16, [&m](Regs& r) { Int16(m, r); });
}

}  // namespace pc
