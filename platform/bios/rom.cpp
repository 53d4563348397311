#include "platform/bios/rom.h"

namespace pc {

RealPtr ReadVector(const Memory& mem, uint8_t vector) {
  return mem.Read32(static_cast<uint32_t>(vector) * 4);
}

void WriteVector(Memory& mem, uint8_t vector, RealPtr address) {
  mem.Write32(static_cast<uint32_t>(vector) * 4, address);
}

void InstallInterruptTable(Memory& mem) {
  constexpr uint8_t kInt = 0xCD, kIret = 0xCF, kNop = 0x90;
  for (int v = 0; v < 256; ++v) {
    const auto vector = static_cast<uint8_t>(v);
    const uint32_t at = rom::kLinear + rom::StubOffset(vector);
    mem.Fill(at, kNop, rom::kStubBytes);
    mem.Write8(at, kInt);
    mem.Write8(at + 1, vector);
    mem.Write8(at + 2, kIret);
    WriteVector(mem, vector, rom::StubAddress(vector));
  }
  // The timer's stub goes on to the user tick before it returns.
  const uint32_t timer = rom::kLinear + rom::StubOffset(0x08);
  mem.Write8(timer + 2, kInt);
  mem.Write8(timer + 3, 0x1C);
  mem.Write8(timer + 4, kIret);
  // The ROM's date and the machine model byte (FCh: AT class).
  mem.WriteBlock(rom::kLinear + 0xFFF5, "12/24/92", 8);
  mem.Write8(rom::kLinear + 0xFFFE, 0xFC);
}

}  // namespace pc
