/*
 * Keeps the 1 MiB address space in one private host mapping and moves blocks and strings through
 * it. Block operations cut each request with Contiguous where it meets the end of memory and go on
 * at address 0. Strings are built on the same wrapping reads and writes.
 */
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace pc {

Memory::Memory() {
  // Anonymous pages are zero-filled by the host when first touched.
  void* p =
      ::mmap(nullptr, kMemorySize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  bytes_ = static_cast<uint8_t*>(p);
}

Memory::~Memory() { ::munmap(bytes_, kMemorySize); }

// Delegating to the default constructor gives the copy a mapping of its own, so each destructor
// unmaps only its own bytes.
Memory::Memory(const Memory& other) : Memory() { std::memcpy(bytes_, other.bytes_, kMemorySize); }

Memory& Memory::operator=(const Memory& other) {
  if (this != &other) std::memcpy(bytes_, other.bytes_, kMemorySize);
  return *this;
}

void Memory::ReadBlock(uint32_t addr, void* dst, size_t n) const {
  auto* out = static_cast<uint8_t*>(dst);
  while (n > 0) {
    const size_t run = Contiguous(addr, n);
    std::memcpy(out, Raw(addr), run);
    out += run;
    n -= run;
    // Bytes are left over only when the run met the end of memory: 8 bytes at FFFFCh go as 4 there
    // and 4 from 0.
    addr = 0;
  }
}

void Memory::WriteBlock(uint32_t addr, const void* src, size_t n) {
  const auto* in = static_cast<const uint8_t*>(src);
  while (n > 0) {
    const size_t run = Contiguous(addr, n);
    std::memcpy(Raw(addr), in, run);
    in += run;
    n -= run;
    addr = 0;
  }
}

void Memory::Fill(uint32_t addr, uint8_t value, size_t n) {
  while (n > 0) {
    const size_t run = Contiguous(addr, n);
    std::memset(Raw(addr), value, run);
    n -= run;
    addr = 0;
  }
}

std::string Memory::ReadString(uint32_t addr, size_t max) const {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    const uint8_t c = Read8(static_cast<uint32_t>(addr + i));
    // Without a NUL in the first max bytes the result is simply max bytes long.
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

void Memory::WriteString(uint32_t addr, std::string_view s) {
  WriteBlock(addr, s.data(), s.size());
  Write8(static_cast<uint32_t>(addr + s.size()), 0);
}

}  // namespace pc
