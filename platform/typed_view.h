// Typed views of structures that live in the simulated address space. A
// layout names each field with its offset and width; a view reads and
// writes those bytes in place, so a structure built through a view is the
// same bytes that the code on the other side reads. Layouts check their
// sizes with static_assert beside their definition.
//
// Platform and client code share these helpers: the platform describes
// the structures it owns (segment prefix, driver tables, control blocks),
// and a client that builds or reads one describes it again in its own
// header, held against the platform's layout by a test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory.h"

namespace pc {

// A little-endian number of type T at Offset.
template <typename T, uint16_t Offset>
struct Field {
  using Type = T;
  static constexpr uint16_t kOffset = Offset;
  static constexpr uint16_t kEnd = static_cast<uint16_t>(Offset + sizeof(T));
  static constexpr bool kHighByteFirst = false;
};

// A number stored high byte first, as network headers hold them.
template <typename T, uint16_t Offset>
struct BigEndianField {
  using Type = T;
  static constexpr uint16_t kOffset = Offset;
  static constexpr uint16_t kEnd = static_cast<uint16_t>(Offset + sizeof(T));
  static constexpr bool kHighByteFirst = true;
};

// A run of bytes (names, addresses, tails) inside a structure.
template <uint16_t Offset, uint16_t Length>
struct Bytes {
  static constexpr uint16_t kOffset = Offset;
  static constexpr uint16_t kLength = Length;
  static constexpr uint16_t kEnd = static_cast<uint16_t>(Offset + Length);
};

// A structure at a segment (offset 0) or a far address, read and written in
// place. Field offsets wrap inside the structure's segment, as they do for
// real-mode code.
template <typename Layout>
class View {
 public:
  View(Memory& memory, RealPtr at) : memory_(&memory), at_(at) {}
  View(Memory& memory, uint16_t segment) : View(memory, RealMake(segment, 0)) {}

  RealPtr address() const { return at_; }
  uint16_t segment() const { return RealSegment(at_); }
  // The far address of a field or a run of bytes of the structure.
  template <typename F>
  RealPtr AddressOf() const {
    return RealMake(RealSegment(at_), static_cast<uint16_t>(RealOffset(at_) + F::kOffset));
  }

  template <typename F>
  typename F::Type Get() const {
    using T = typename F::Type;
    const uint32_t a = Linear(F::kOffset);
    if constexpr (sizeof(T) == 1) {
      return memory_->Read8(a);
    } else if constexpr (F::kHighByteFirst) {
      T v = 0;
      for (uint32_t i = 0; i < sizeof(T); ++i) {
        v = static_cast<T>((v << 8) |
                           memory_->Read8(Linear(static_cast<uint16_t>(F::kOffset + i))));
      }
      return v;
    } else if constexpr (sizeof(T) == 2) {
      return memory_->Read16(a);
    } else {
      return memory_->Read32(a);
    }
  }
  template <typename F>
  void Set(typename F::Type v) const {
    using T = typename F::Type;
    const uint32_t a = Linear(F::kOffset);
    if constexpr (sizeof(T) == 1) {
      memory_->Write8(a, v);
    } else if constexpr (F::kHighByteFirst) {
      for (uint32_t i = 0; i < sizeof(T); ++i) {
        const uint32_t shift = 8 * static_cast<uint32_t>(sizeof(T) - 1 - i);
        memory_->Write8(Linear(static_cast<uint16_t>(F::kOffset + i)),
                        static_cast<uint8_t>(v >> shift));
      }
    } else if constexpr (sizeof(T) == 2) {
      memory_->Write16(a, v);
    } else {
      memory_->Write32(a, v);
    }
  }
  template <typename B>
  std::string GetBytes() const {
    std::string s(B::kLength, '\0');
    memory_->ReadBlock(Linear(B::kOffset), s.data(), B::kLength);
    return s;
  }
  // The field's bytes up to its first NUL (all of them when there is none).
  template <typename B>
  std::string GetString() const {
    std::string s = GetBytes<B>();
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  }
  // Writes text and its NUL into the field; the bytes after the NUL keep
  // what they held. Text longer than the field leaves room for the NUL.
  template <typename B>
  void SetString(std::string_view text) const {
    static_assert(B::kLength > 0);
    const size_t n = text.size() < B::kLength ? text.size() : B::kLength - 1u;
    memory_->WriteBlock(Linear(B::kOffset), text.data(), n);
    memory_->Write8(Linear(static_cast<uint16_t>(B::kOffset + n)), 0);
  }
  // Writes text into the field, padded with pad up to its length.
  template <typename B>
  void SetBytes(std::string_view text, char pad) const {
    for (uint16_t i = 0; i < B::kLength; ++i) {
      const char c = i < text.size() ? text[i] : pad;
      memory_->Write8(Linear(static_cast<uint16_t>(B::kOffset + i)), static_cast<uint8_t>(c));
    }
  }
  // Copies the field's bytes out to, or in from, host memory (kLength
  // bytes).
  template <typename B>
  void CopyOut(void* dst) const {
    memory_->ReadBlock(Linear(B::kOffset), dst, B::kLength);
  }
  template <typename B>
  void CopyIn(const void* src) const {
    memory_->WriteBlock(Linear(B::kOffset), src, B::kLength);
  }
  // Sets the whole structure (Layout::kSize bytes) to value.
  void Fill(uint8_t value) const { memory_->Fill(Linear(0), value, Layout::kSize); }

 private:
  uint32_t Linear(uint16_t field_offset) const {
    return PhysicalMake(RealSegment(at_), static_cast<uint16_t>(RealOffset(at_) + field_offset));
  }
  Memory* memory_;
  RealPtr at_;
};

// Entry index of a table of Layout structures that starts at the far
// address table.
template <typename Layout>
View<Layout> TableEntry(Memory& memory, RealPtr table, uint32_t index) {
  const uint32_t offset = RealOffset(table) + index * uint32_t{Layout::kSize};
  return View<Layout>(memory, RealMake(RealSegment(table), static_cast<uint16_t>(offset)));
}

}  // namespace pc
