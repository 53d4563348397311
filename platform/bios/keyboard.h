// The BIOS keyboard: the type-ahead buffer in the BIOS data area (16 words
// at 0040:001E, head at 001Ah, tail at 001Ch; each word the scan code high
// and the character low) and int 16h over it and the console.
//
// Keys reach the buffer when x86 code asks int 16h whether one is waiting,
// or when the terminal has keys while a program computes. DOS console
// input takes from the buffer first, so no key is seen out of order.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace pc {

// The key word for a character the console gave: its scan code as the PC
// keyboard makes it (0 for a character no key makes directly).
uint16_t KeyWordOf(uint8_t character);

// False when the buffer is full (the key is dropped, as the BIOS does).
bool KeyboardBufferPut(Memory& mem, uint16_t word);
bool KeyboardBufferPeek(const Memory& mem, uint16_t& word);
bool KeyboardBufferTake(Memory& mem, uint16_t& word);
// Puts a word back in front of the others.
void KeyboardBufferPushFront(Memory& mem, uint16_t word);

// DOS console input: a byte from the buffer (an extended key as 0, then
// its scan code) or else from the console.
uint8_t KeyboardReadByte(Machine& m);
bool KeyboardByteReady(Machine& m);

// Installs int 16h (00h-02h, 10h-12h) and sets up the empty buffer.
void InstallKeyboard(Machine& m);

}  // namespace pc
