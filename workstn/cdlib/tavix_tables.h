// The structures this library shares with the resident Tavix driver: the
// IOCTL control block and request header it hands the driver, the request
// packets, the reply of request 0Ch, and the configuration block, server
// table and unit table that live in the driver's memory. Each is a typed
// layout; a view reads and writes the bytes in place.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/typed_view.h"

// The IOCTL control block: a code byte, then (for a request) the far
// address of the request header.
struct DrvControlLayout {
  using Code = pc::Field<uint8_t, 0>;
  using Header = pc::Field<uint32_t, 1>;
  static constexpr uint16_t kProbeSize = 4;
  static constexpr uint16_t kSize = 5;
  static constexpr uint8_t kProbe = 0x00;
  static constexpr uint8_t kRequest = 0xFE;
};
static_assert(DrvControlLayout::Header::kEnd == DrvControlLayout::kSize);

// The DOS request header that carries a packet.
struct DrvHeaderLayout {
  using Length = pc::Field<uint8_t, 0>;   // 17
  using Unit = pc::Field<uint8_t, 1>;     // 0
  using Command = pc::Field<uint8_t, 2>;  // C8h
  using Status = pc::Field<uint16_t, 3>;
  using Packet = pc::Field<uint32_t, 13>;  // far address of the packet being sent
  static constexpr uint16_t kSize = 17;
  static constexpr uint8_t kCommand = 0xC8;
};
static_assert(DrvHeaderLayout::Packet::kEnd == DrvHeaderLayout::kSize);

// A request packet.
struct DrvPacketLayout {
  using Code = pc::Field<uint16_t, 0>;
  using Status = pc::Field<uint16_t, 2>;
  using Version = pc::Field<uint16_t, 4>;       // 2, set once at start
  using Server = pc::Field<uint16_t, 6>;        // 0Ch: server index
  using Drive = pc::Field<uint16_t, 8>;         // 0Ch: drive number
  using Reply = pc::Field<uint32_t, 10>;        // 0Ch: far reply buffer; C4h: far config block
  using ReplyLength = pc::Field<uint16_t, 14>;  // 0Ch: 39; C5h: unit count
  using ServerEntry = pc::Bytes<6, 21>;         // C0h reply: a server table entry
  using QueryServer = pc::Field<uint16_t, 23>;  // C0h: server index
  using Flags = pc::Field<uint16_t, 27>;        // bit 0: the caller's request flag
  static constexpr uint16_t kSize = 29;
};
static_assert(DrvPacketLayout::ServerEntry::kEnd == DrvPacketLayout::Flags::kOffset);
static_assert(DrvPacketLayout::Flags::kEnd == DrvPacketLayout::kSize);

// The driver's configuration block.
struct ClinkConfigLayout {
  using UnitTable = pc::Field<uint32_t, 0>;    // far address of the unit table
  using ServerTable = pc::Field<uint32_t, 4>;  // far address of the server table
  using Servers = pc::Field<uint16_t, 8>;      // configured servers
  using Units = pc::Field<uint16_t, 10>;
  static constexpr uint16_t kSize = 12;
};
static_assert(ClinkConfigLayout::Units::kEnd == ClinkConfigLayout::kSize);

// One entry of the server table.
struct ClinkServerLayout {
  using Entry = pc::Bytes<0, 21>;          // the whole entry
  using Name = pc::Bytes<0, 17>;           // NUL-terminated
  using Index = pc::Field<uint16_t, 17>;   // FFFFh: absent
  using Drives = pc::Field<uint16_t, 19>;  // drive count
  static constexpr uint16_t kSize = 21;
  static constexpr uint16_t kAbsent = 0xFFFF;
};
static_assert(ClinkServerLayout::Drives::kEnd == ClinkServerLayout::kSize);
static_assert(ClinkServerLayout::Entry::kLength == ClinkServerLayout::kSize);
static_assert(ClinkServerLayout::kSize == DrvPacketLayout::ServerEntry::kLength);

// One entry of the unit table.
struct ClinkUnitLayout {
  using Server = pc::Field<uint16_t, 0>;  // FFFFh: unassigned
  using Drive = pc::Field<uint16_t, 2>;
  using Id = pc::Field<uint32_t, 4>;         // FFFFFFFFh: no disc
  using Name = pc::Bytes<8, 33>;             // NUL-terminated
  using Assigned = pc::Field<uint16_t, 51>;  // set to FFFFh on each assignment
  static constexpr uint16_t kSize = 61;
  static constexpr uint16_t kUnassigned = 0xFFFF;
};
static_assert(ClinkUnitLayout::Name::kEnd <= ClinkUnitLayout::Assigned::kOffset);
static_assert(ClinkUnitLayout::Assigned::kEnd <= ClinkUnitLayout::kSize);

// The reply of request 0Ch.
struct ClinkReplyLayout {
  using Drive = pc::Field<uint16_t, 0>;
  using Id = pc::Field<uint32_t, 2>;
  using Name = pc::Bytes<6, 33>;
  static constexpr uint16_t kSize = 39;
};
static_assert(ClinkReplyLayout::Name::kEnd == ClinkReplyLayout::kSize);

using DrvControlView = pc::View<DrvControlLayout>;
using DrvHeaderView = pc::View<DrvHeaderLayout>;
using DrvPacketView = pc::View<DrvPacketLayout>;
using ClinkConfigView = pc::View<ClinkConfigLayout>;
using ClinkServerView = pc::View<ClinkServerLayout>;
using ClinkUnitView = pc::View<ClinkUnitLayout>;
using ClinkReplyView = pc::View<ClinkReplyLayout>;
