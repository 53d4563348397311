// The BIOS ROM of the workstation and the real interrupt vector table.
//
// Every vector of the table at 0000:0000 starts out pointing at a stub of
// its own in the ROM segment, eight bytes per vector:
//
//   F000:n*8   CD n    the host's handler for vector n runs here
//              CF      IRET
//
// Vector 08h (the timer) goes on to the user tick: CD 08, CD 1C, CF.
//
// x86 programs can read, replace and chain the vectors (int 21h 25h/35h);
// an INT that reaches a stub runs the handler that the system's own code
// reaches through Int86. Only the stub addresses above are handler calls;
// the same instruction anywhere else is an ordinary INT.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace pc {

class Machine;

namespace rom {
inline constexpr uint16_t kSegment = 0xF000;
inline constexpr uint16_t kStubBytes = 8;
inline constexpr uint32_t kLinear = static_cast<uint32_t>(kSegment) << 4;

constexpr uint16_t StubOffset(uint8_t vector) { return static_cast<uint16_t>(vector * kStubBytes); }
constexpr RealPtr StubAddress(uint8_t vector) { return RealMake(kSegment, StubOffset(vector)); }
// The linear address just past the CD n of vector n's stub: where x86 code
// stands when the stub's handler call is made.
constexpr uint32_t StubCallEnd(uint8_t vector) { return kLinear + StubOffset(vector) + 2; }
}  // namespace rom

// The vector of the table at 0000:0000 (a far pointer).
RealPtr ReadVector(const Memory& mem, uint8_t vector);
void WriteVector(Memory& mem, uint8_t vector, RealPtr address);

// Writes the ROM stubs, the ROM date and model bytes, and points every
// vector at its stub. Called when the BIOS is installed.
void InstallInterruptTable(Memory& mem);

}  // namespace pc
