// The simulated real-mode address space of the workstation: 1 MiB of bytes
// addressed as segment:offset, little-endian like the PC it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// A far pointer as real-mode code holds it: segment in the high word,
// offset in the low word.
using RealPtr = uint32_t;

constexpr RealPtr RealMake(uint16_t seg, uint16_t off) {
  return (static_cast<uint32_t>(seg) << 16) | off;
}
constexpr uint16_t RealSegment(RealPtr p) { return static_cast<uint16_t>(p >> 16); }
constexpr uint16_t RealOffset(RealPtr p) { return static_cast<uint16_t>(p & 0xFFFF); }

constexpr uint32_t kMemorySize = 0x100000;

// Linear address of segment:offset; wraps at 1 MiB as an 8086 does.
constexpr uint32_t PhysicalMake(uint16_t seg, uint16_t off) {
  return ((static_cast<uint32_t>(seg) << 4) + off) & (kMemorySize - 1);
}
constexpr uint32_t RealToPhysical(RealPtr p) { return PhysicalMake(RealSegment(p), RealOffset(p)); }

// The storage is mapped from the host on demand: a page that nothing has
// written reads as zeros and costs nothing until it is first touched.
class Memory {
 public:
  Memory();
  ~Memory();
  // A copy holds the same bytes (every page of it is touched).
  Memory(const Memory& other);
  Memory& operator=(const Memory& other);

  uint8_t Read8(uint32_t addr) const { return bytes_[addr & (kMemorySize - 1)]; }
  uint16_t Read16(uint32_t addr) const {
    return static_cast<uint16_t>(Read8(addr) | (Read8(addr + 1) << 8));
  }
  uint32_t Read32(uint32_t addr) const {
    return Read16(addr) | (static_cast<uint32_t>(Read16(addr + 2)) << 16);
  }
  void Write8(uint32_t addr, uint8_t v) { bytes_[addr & (kMemorySize - 1)] = v; }
  void Write16(uint32_t addr, uint16_t v) {
    Write8(addr, static_cast<uint8_t>(v));
    Write8(addr + 1, static_cast<uint8_t>(v >> 8));
  }
  void Write32(uint32_t addr, uint32_t v) {
    Write16(addr, static_cast<uint16_t>(v));
    Write16(addr + 2, static_cast<uint16_t>(v >> 16));
  }

  // segment:offset forms. The offset wraps inside its segment, as it does
  // for real-mode code that indexes with a 16-bit register.
  uint8_t RealRead8(uint16_t seg, uint16_t off) const { return Read8(PhysicalMake(seg, off)); }
  uint16_t RealRead16(uint16_t seg, uint16_t off) const {
    return static_cast<uint16_t>(RealRead8(seg, off) |
                                 (RealRead8(seg, static_cast<uint16_t>(off + 1)) << 8));
  }
  uint32_t RealRead32(uint16_t seg, uint16_t off) const {
    return RealRead16(seg, off) |
           (static_cast<uint32_t>(RealRead16(seg, static_cast<uint16_t>(off + 2))) << 16);
  }
  void RealWrite8(uint16_t seg, uint16_t off, uint8_t v) { Write8(PhysicalMake(seg, off), v); }
  void RealWrite16(uint16_t seg, uint16_t off, uint16_t v) {
    RealWrite8(seg, off, static_cast<uint8_t>(v));
    RealWrite8(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(v >> 8));
  }
  void RealWrite32(uint16_t seg, uint16_t off, uint32_t v) {
    RealWrite16(seg, off, static_cast<uint16_t>(v));
    RealWrite16(seg, static_cast<uint16_t>(off + 2), static_cast<uint16_t>(v >> 16));
  }

  // Block copies between host memory and the address space; a block that
  // runs past the end of the 1 MiB goes on at address 0.
  void ReadBlock(uint32_t addr, void* dst, size_t n) const;
  void WriteBlock(uint32_t addr, const void* src, size_t n);
  void Fill(uint32_t addr, uint8_t value, size_t n);

  // A NUL-terminated string at addr, read up to max bytes (the NUL not
  // included in the result).
  std::string ReadString(uint32_t addr, size_t max) const;
  // Writes s and its NUL.
  void WriteString(uint32_t addr, std::string_view s);

  uint8_t* Raw(uint32_t addr) { return &bytes_[addr & (kMemorySize - 1)]; }
  const uint8_t* Raw(uint32_t addr) const { return &bytes_[addr & (kMemorySize - 1)]; }
  // How many of n bytes from addr lie in one piece at Raw(addr): all of
  // them, unless the block wraps at 1 MiB.
  static size_t Contiguous(uint32_t addr, size_t n) {
    const size_t room = kMemorySize - (addr & (kMemorySize - 1));
    return n < room ? n : room;
  }

 private:
  uint8_t* bytes_;  // kMemorySize bytes, page-aligned
};

}  // namespace pc
