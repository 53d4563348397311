#include "platform/memory.h"

namespace pc {

void Memory::ReadBlock(uint32_t addr, void* dst, size_t n) const {
  auto* out = static_cast<uint8_t*>(dst);
  for (size_t i = 0; i < n; ++i) out[i] = Read8(static_cast<uint32_t>(addr + i));
}

void Memory::WriteBlock(uint32_t addr, const void* src, size_t n) {
  const auto* in = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) Write8(static_cast<uint32_t>(addr + i), in[i]);
}

void Memory::Fill(uint32_t addr, uint8_t value, size_t n) {
  for (size_t i = 0; i < n; ++i) Write8(static_cast<uint32_t>(addr + i), value);
}

std::string Memory::ReadString(uint32_t addr, size_t max) const {
  std::string s;
  for (size_t i = 0; i < max; ++i) {
    const uint8_t c = Read8(static_cast<uint32_t>(addr + i));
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
