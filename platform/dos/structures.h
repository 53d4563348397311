// Typed views of the DOS structures that live in conventional memory:
// segment prefix, memory control block and character device header. Each
// field is named with its offset and width; views read and write the bytes
// in place, so what the system's code sees through Mem() is the same thing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory.h"

namespace pc::dos {

template <typename T, uint16_t Offset>
struct Field {
  using Type = T;
  static constexpr uint16_t kOffset = Offset;
  static constexpr uint16_t kEnd = static_cast<uint16_t>(Offset + sizeof(T));
};

// A run of bytes (names, tails) inside a structure.
template <uint16_t Offset, uint16_t Length>
struct Bytes {
  static constexpr uint16_t kOffset = Offset;
  static constexpr uint16_t kLength = Length;
  static constexpr uint16_t kEnd = static_cast<uint16_t>(Offset + Length);
};

// Program segment prefix: 256 bytes in front of every program.
struct PspLayout {
  using Int20 = Field<uint16_t, 0x00>;        // CD 20: return to DOS
  using MemoryTop = Field<uint16_t, 0x02>;    // first segment past the program's block
  using ParentPsp = Field<uint16_t, 0x16>;    // the program that started this one
  using HandleTable = Bytes<0x18, 20>;        // job file table: system file numbers, FFh free
  using Environment = Field<uint16_t, 0x2C>;  // segment of the environment block
  using HandleCount = Field<uint16_t, 0x32>;
  using HandlePointer = Field<uint32_t, 0x34>;  // far address of the job file table
  using DosCall = Bytes<0x50, 3>;               // CD 21 CB: far-callable DOS entry
  using Fcb1 = Bytes<0x5C, 16>;
  using Fcb2 = Bytes<0x6C, 20>;
  using TailLength = Field<uint8_t, 0x80>;
  using Tail = Bytes<0x81, 127>;  // command tail, ended by CR
  static constexpr uint16_t kSize = 0x100;
  static constexpr uint16_t kParagraphs = kSize / 16;
};
static_assert(PspLayout::HandleTable::kEnd <= PspLayout::Environment::kOffset);
static_assert(PspLayout::Fcb1::kEnd == PspLayout::Fcb2::kOffset);
static_assert(PspLayout::Fcb2::kEnd == PspLayout::TailLength::kOffset);
static_assert(PspLayout::Tail::kEnd == PspLayout::kSize);

// Memory control block: the paragraph in front of every memory block.
struct McbLayout {
  using Type = Field<uint8_t, 0x00>;    // 'M' another block follows, 'Z' the last
  using Owner = Field<uint16_t, 0x01>;  // PSP segment of the owner; 0 free, 8 DOS
  using Size = Field<uint16_t, 0x03>;   // block size in paragraphs, MCB not counted
  using Name = Bytes<0x08, 8>;          // owner's program name (DOS 4 and later)
  static constexpr uint16_t kSize = 16;
  static constexpr uint8_t kMiddle = 'M';
  static constexpr uint8_t kLast = 'Z';
  static constexpr uint16_t kOwnerFree = 0x0000;
  static constexpr uint16_t kOwnerDos = 0x0008;
};
static_assert(McbLayout::Name::kEnd == McbLayout::kSize);

// Character device header, as drivers are chained from NUL.
struct DeviceHeaderLayout {
  using Next = Field<uint32_t, 0x00>;  // far address of the next header; FFFF:FFFF ends
  using Attribute = Field<uint16_t, 0x04>;
  using Strategy = Field<uint16_t, 0x06>;
  using Interrupt = Field<uint16_t, 0x08>;
  using Name = Bytes<0x0A, 8>;  // blank-padded, upper case
  static constexpr uint16_t kSize = 18;
  static constexpr uint16_t kCharacter = 0x8000;
  static constexpr uint16_t kIoctl = 0x4000;
  static constexpr uint16_t kNul = 0x0004;
};
static_assert(DeviceHeaderLayout::Name::kOffset == 10);
static_assert(DeviceHeaderLayout::Name::kEnd == DeviceHeaderLayout::kSize);

// The disk transfer area as find first/next (4Eh, 4Fh) fill it. The first
// 21 bytes carry the search on to the next call; the rest is the entry
// found.
struct FindLayout {
  using Drive = Field<uint8_t, 0x00>;  // drive searched (0 = A)
  using Pattern = Bytes<0x01, 11>;     // the name searched for, blank-padded, "?" wild
  using SearchAttributes = Field<uint8_t, 0x0C>;
  using NextEntry = Field<uint16_t, 0x0D>;  // where find next goes on in the directory
  using Directory = Field<uint16_t, 0x0F>;  // which directory (Dos::SearchDirectory)
  using Reserved = Bytes<0x11, 4>;
  using Attributes = Field<uint8_t, 0x15>;  // of the entry found
  using Time = Field<uint16_t, 0x16>;
  using Date = Field<uint16_t, 0x18>;
  using Size = Field<uint32_t, 0x1A>;
  using Name = Bytes<0x1E, 13>;  // "NAME.EXT" and a NUL
  static constexpr uint16_t kSize = 0x2B;
};
static_assert(FindLayout::Reserved::kEnd == FindLayout::Attributes::kOffset);
static_assert(FindLayout::Name::kEnd == FindLayout::kSize);

// A structure at a segment (offset 0) or a far address, read and written in
// place.
template <typename Layout>
class View {
 public:
  View(Memory& memory, RealPtr at) : memory_(&memory), at_(at) {}
  View(Memory& memory, uint16_t segment) : View(memory, RealMake(segment, 0)) {}

  RealPtr address() const { return at_; }
  uint16_t segment() const { return RealSegment(at_); }

  template <typename F>
  typename F::Type Get() const {
    const uint32_t a = Linear(F::kOffset);
    if constexpr (sizeof(typename F::Type) == 1) {
      return memory_->Read8(a);
    } else if constexpr (sizeof(typename F::Type) == 2) {
      return memory_->Read16(a);
    } else {
      return memory_->Read32(a);
    }
  }
  template <typename F>
  void Set(typename F::Type v) const {
    const uint32_t a = Linear(F::kOffset);
    if constexpr (sizeof(typename F::Type) == 1) {
      memory_->Write8(a, v);
    } else if constexpr (sizeof(typename F::Type) == 2) {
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
  // Writes text into the field, padded with pad up to its length.
  template <typename B>
  void SetBytes(std::string_view text, char pad) const {
    for (uint16_t i = 0; i < B::kLength; ++i) {
      const char c = i < text.size() ? text[i] : pad;
      memory_->Write8(Linear(static_cast<uint16_t>(B::kOffset + i)), static_cast<uint8_t>(c));
    }
  }

 private:
  uint32_t Linear(uint16_t field_offset) const {
    return PhysicalMake(RealSegment(at_), static_cast<uint16_t>(RealOffset(at_) + field_offset));
  }
  Memory* memory_;
  RealPtr at_;
};

using PspView = View<PspLayout>;
using McbView = View<McbLayout>;
using DeviceHeaderView = View<DeviceHeaderLayout>;
using FindView = View<FindLayout>;

}  // namespace pc::dos
