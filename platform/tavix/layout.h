// The bytes the resident Tavix driver shares with the programs: the
// request header and request packets it is handed, and the configuration
// block, server table and unit table that live in its memory.
#pragma once

#include <cstdint>

#include "platform/typed_view.h"

namespace pc::tavix {

// The IOCTL control block: a code byte, then (for a request) the far
// address of the request header.
struct ControlLayout {
  using Code = Field<uint8_t, 0>;
  using Header = Field<uint32_t, 1>;
  static constexpr uint16_t kProbeSize = 4;
  static constexpr uint16_t kRequestSize = 5;
  static constexpr uint8_t kProbe = 0x00;
  static constexpr uint8_t kRequest = 0xFE;
};
static_assert(ControlLayout::Header::kEnd == ControlLayout::kRequestSize);

// The DOS request header that carries a packet.
struct HeaderLayout {
  using Length = Field<uint8_t, 0>;
  using Unit = Field<uint8_t, 1>;
  using Command = Field<uint8_t, 2>;
  using Status = Field<uint16_t, 3>;
  using Reserved = Bytes<5, 8>;
  using Packet = Field<uint32_t, 13>;
  static constexpr uint16_t kSize = 17;
  static constexpr uint8_t kCommand = 0xC8;
  static constexpr uint16_t kDone = 0x0100;
  static constexpr uint16_t kUnknownCommand = 0x8103;
};
static_assert(HeaderLayout::Reserved::kEnd == HeaderLayout::Packet::kOffset);
static_assert(HeaderLayout::Packet::kEnd == HeaderLayout::kSize);

// A request packet. Requests 0Ch, C0h and C1h use the long form; C4h and
// C5h only the code, the status and their reply at 10 or 14.
struct PacketLayout {
  using Code = Field<uint16_t, 0>;
  using Status = Field<uint16_t, 2>;
  using Version = Field<uint16_t, 4>;
  using Server = Field<uint16_t, 6>;        // 0Ch: server index
  using Drive = Field<uint16_t, 8>;         // 0Ch: drive number
  using Reply = Field<uint32_t, 10>;        // 0Ch: reply buffer; C4h: configuration block
  using ReplyLength = Field<uint16_t, 14>;  // 0Ch: 39; C5h: the unit count
  using ServerEntry = Bytes<6, 21>;         // C0h reply: a server table entry
  using QueryServer = Field<uint16_t, 23>;  // C0h: server index
  using Flags = Field<uint16_t, 27>;        // bit 0: the caller's request flag
  static constexpr uint16_t kSize = 29;
};
static_assert(PacketLayout::ServerEntry::kEnd == PacketLayout::Flags::kOffset);
static_assert(PacketLayout::Flags::kEnd == PacketLayout::kSize);

// Request codes.
inline constexpr uint16_t kQueryVolume = 0x0C;
inline constexpr uint16_t kQueryServer = 0xC0;
inline constexpr uint16_t kStart = 0xC1;
inline constexpr uint16_t kGetConfig = 0xC4;
inline constexpr uint16_t kGetUnitCount = 0xC5;

// Packet status words: 0 is success; failures carry bit 15 and a device
// error number, as DOS drivers report them.
inline constexpr uint16_t kStatusOk = 0x0000;
inline constexpr uint16_t kStatusUnknownUnit = 0x8001;  // no such server or drive
inline constexpr uint16_t kStatusNotReady = 0x8002;     // server silent, or no disc
inline constexpr uint16_t kStatusUnknownCommand = 0x8003;
inline constexpr uint16_t kStatusGeneralFailure = 0x800C;  // start failed, disc unreadable

// The reply to request 0Ch.
struct VolumeReplyLayout {
  using Drive = Field<uint16_t, 0>;  // the drive asked about (the driver's own)
  using Id = Field<uint32_t, 2>;
  using Name = Bytes<6, 33>;
  static constexpr uint16_t kSize = 39;
};
static_assert(VolumeReplyLayout::Name::kEnd == VolumeReplyLayout::kSize);

struct ConfigLayout {
  using UnitTable = Field<uint32_t, 0>;
  using ServerTable = Field<uint32_t, 4>;
  using Servers = Field<uint16_t, 8>;  // configured servers
  using Units = Field<uint16_t, 10>;
  static constexpr uint16_t kSize = 12;
};
static_assert(ConfigLayout::Units::kEnd == ConfigLayout::kSize);

struct ServerEntryLayout {
  using Name = Bytes<0, 17>;          // NUL-terminated
  using Index = Field<uint16_t, 17>;  // FFFFh: absent
  using Drives = Field<uint16_t, 19>;
  static constexpr uint16_t kSize = 21;
  static constexpr uint16_t kNameMax = 16;
};
static_assert(ServerEntryLayout::Drives::kEnd == ServerEntryLayout::kSize);
static_assert(ServerEntryLayout::kSize == PacketLayout::ServerEntry::kLength);

struct UnitEntryLayout {
  using Server = Field<uint16_t, 0>;  // FFFFh: unassigned
  using Drive = Field<uint16_t, 2>;
  using Id = Field<uint32_t, 4>;         // FFFFFFFFh: no disc
  using Name = Bytes<8, 33>;             // NUL-terminated
  using Padding = Bytes<41, 10>;         // the driver's
  using Assigned = Field<uint16_t, 51>;  // set to FFFFh by the programs on each assignment
  using Private = Bytes<53, 8>;          // the driver's
  static constexpr uint16_t kSize = 61;
  static constexpr uint16_t kNameMax = 32;
};
static_assert(UnitEntryLayout::Name::kEnd == UnitEntryLayout::Padding::kOffset);
static_assert(UnitEntryLayout::Padding::kEnd == UnitEntryLayout::Assigned::kOffset);
static_assert(UnitEntryLayout::Private::kEnd == UnitEntryLayout::kSize);

using PacketView = View<PacketLayout>;
using HeaderView = View<HeaderLayout>;
using ConfigView = View<ConfigLayout>;
using ServerEntryView = View<ServerEntryLayout>;
using UnitEntryView = View<UnitEntryLayout>;
using VolumeReplyView = View<VolumeReplyLayout>;

}  // namespace pc::tavix
