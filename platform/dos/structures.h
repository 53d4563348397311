// Typed views of the DOS structures that live in conventional memory:
// segment prefix, memory control block, character device header and the
// find area. These are DOS's published layouts: a program may read them
// through these views as well (its own PSP, its parent's, an environment's
// memory block).
#pragma once

#include <cstdint>

#include "platform/typed_view.h"

namespace pc::dos {

using pc::Bytes;
using pc::Field;
using pc::View;

// Program segment prefix: 256 bytes in front of every program.
struct PspLayout {
  using Int20 = Field<uint16_t, 0x00>;             // CD 20: return to DOS
  using MemoryTop = Field<uint16_t, 0x02>;         // first segment past the program's block
  using TerminateAddress = Field<uint32_t, 0x0A>;  // int 22h when the program started
  using BreakAddress = Field<uint32_t, 0x0E>;      // int 23h
  using CriticalAddress = Field<uint32_t, 0x12>;   // int 24h
  using ParentPsp = Field<uint16_t, 0x16>;         // the program that started this one
  using HandleTable = Bytes<0x18, 20>;             // job file table: system file numbers, FFh free
  using Environment = Field<uint16_t, 0x2C>;       // segment of the environment block
  using SavedStack = Field<uint32_t, 0x2E>;        // SS:SP of the program while it runs a child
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

using PspView = View<PspLayout>;
using McbView = View<McbLayout>;
using DeviceHeaderView = View<DeviceHeaderLayout>;
using FindView = View<FindLayout>;

}  // namespace pc::dos
