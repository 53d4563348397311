// Real-mode x86 programs on the workstation, run by an emulated CPU over
// the machine's own memory (the whole first megabyte, mapped directly, and
// the 64 KiB past it wrapped onto its start as on an 8086).
//
// An INT executed by x86 code goes through the interrupt vector table at
// 0000:0000: a vector still pointing at its ROM stub runs the handler the
// system's own code reaches through Int86; a vector a program replaced
// runs the program's code, which may chain to the stub. While a program
// runs, the timer ticks 18.2 times a second (int 08h, then int 1Ch), port
// reads reach the machine's port readers and the screen is kept up to date.
//
// This header is all the rest of the workstation sees of the emulator.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace pc {

// The full register file of real-mode code.
struct X86Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0, sp = 0;
  uint16_t ds = 0, es = 0, ss = 0, cs = 0, ip = 0;
  uint16_t flags = 0x0202;  // interrupts enabled
};

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;
inline constexpr uint16_t kTrapFlag = 0x0100;
inline constexpr uint16_t kInterruptFlag = 0x0200;

// How a run of x86 code ended.
struct X86Outcome {
  // Empty when the program ended itself (EndX86Program); otherwise what
  // stopped it: an instruction the CPU does not know, memory outside the
  // address space, or the end key.
  std::string fault;
  bool ended_from_keyboard = false;
};

// Runs x86 code from the registers given until the program ends (a handler
// calls EndX86Program), then returns. A run started while another is being
// served (a program that starts a program) runs on an engine of its own
// over the same memory; the outer program goes on when it returns.
X86Outcome RunX86(Machine& m, const X86Registers& start);

// Ends the innermost running program: its run returns once the handler
// that called this has returned.
void EndX86Program();

// True while a handler is serving an INT of x86 code.
bool X86Calling();

// The registers of the x86 code whose INT is being served, as they were at
// the INT (IP just past it); only while X86Calling().
const X86Registers& X86Caller();

// Asks for DOS's Ctrl-C handling: once the handler returns, the caller's
// INT 21h is undone and INT 23h is issued in its place, so that a handler
// of the program's own that returns with IRET has the call made again.
void X86RaiseBreak();

// Tells the emulator that the host wrote code into memory (a program
// loaded, an overlay read), so that no stale translation of the old bytes
// runs. Without a running program it does nothing.
void X86CodeWritten(uint32_t linear, uint32_t size);

// Bounds how long x86 code may run from now on, in the emulator's time
// slices (about one clock tick each) summed over every program; once they
// are spent, a running program ends as the end key ends it, and so does
// every later one at once. 0 takes the bound away. For runs of code that no
// one wrote, such as a fuzzer's.
void SetX86SliceBudget(uint64_t slices);

// The key that ends a hung x86 program from the terminal: Ctrl-\ (1Ch).
inline constexpr uint8_t kEndProgramKey = 0x1C;

}  // namespace pc
