// IPX and SPX through the entry point that int 2Fh AX=7A00h gives: thin
// wrappers that put their arguments in registers and far-call the entry.
// Every operation returns F0h without calling when IpxInit found no IPX.
//
// Socket numbers are given and returned in the host's order; the wrappers
// put them in DX high byte first as IPX wants. Event control blocks and the
// headers and buffers their fragments describe are in the simulated address
// space (their far addresses are passed); IPX owns a posted block until it
// completes, so a block that is not waited for before the call that posted
// it returns must stay in static memory.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/memory.h"
#include "platform/typed_view.h"

inline constexpr int16_t IPX_NOT_LOADED = 0xF0;

// Event control block: the fragment descriptors (IpxFragmentLayout)
// follow the fixed part, FragmentCount of them.
struct IpxEcbLayout {
  using Link = pc::Field<uint32_t, 0>;
  using EventService = pc::Field<uint32_t, 4>;  // far address; null for none
  using InUse = pc::Field<uint8_t, 8>;
  using Completion = pc::Field<uint8_t, 9>;
  using Socket = pc::BigEndianField<uint16_t, 10>;
  using IpxWorkspace = pc::Bytes<12, 4>;
  using DriverWorkspace = pc::Bytes<16, 12>;
  using ImmediateAddress = pc::Bytes<28, 6>;
  using FragmentCount = pc::Field<uint16_t, 34>;
  static constexpr uint16_t kFragments = 36;
  static constexpr uint16_t kSize = kFragments;  // without its fragments
};
static_assert(IpxEcbLayout::Link::kEnd == IpxEcbLayout::EventService::kOffset);
static_assert(IpxEcbLayout::IpxWorkspace::kEnd == IpxEcbLayout::DriverWorkspace::kOffset);
static_assert(IpxEcbLayout::DriverWorkspace::kEnd == IpxEcbLayout::ImmediateAddress::kOffset);
static_assert(IpxEcbLayout::ImmediateAddress::kEnd == IpxEcbLayout::FragmentCount::kOffset);
static_assert(IpxEcbLayout::FragmentCount::kEnd == IpxEcbLayout::kFragments);

struct IpxFragmentLayout {
  using Address = pc::Field<uint32_t, 0>;
  using Size = pc::Field<uint16_t, 4>;
  static constexpr uint16_t kSize = 6;
};
static_assert(IpxFragmentLayout::Size::kEnd == IpxFragmentLayout::kSize);

// Bytes of a control block with the given number of fragments.
inline constexpr uint16_t EcbSize(uint16_t fragments) {
  return static_cast<uint16_t>(IpxEcbLayout::kFragments + fragments * IpxFragmentLayout::kSize);
}

// IPX header. A network address is network (4 bytes), node (6) and socket
// (2), high byte first.
struct IpxHeaderLayout {
  using Checksum = pc::BigEndianField<uint16_t, 0>;
  using Length = pc::BigEndianField<uint16_t, 2>;
  using TransportControl = pc::Field<uint8_t, 4>;
  using PacketType = pc::Field<uint8_t, 5>;
  using DestNetwork = pc::Bytes<6, 4>;
  using DestNode = pc::Bytes<10, 6>;
  using DestSocket = pc::BigEndianField<uint16_t, 16>;
  using DestAddress = pc::Bytes<6, 12>;  // the three above as one
  using SourceNetwork = pc::Bytes<18, 4>;
  using SourceNode = pc::Bytes<22, 6>;
  using SourceSocket = pc::BigEndianField<uint16_t, 28>;
  static constexpr uint16_t kSize = 30;
};
static_assert(IpxHeaderLayout::DestNode::kEnd == IpxHeaderLayout::DestSocket::kOffset);
static_assert(IpxHeaderLayout::DestAddress::kEnd == IpxHeaderLayout::SourceNetwork::kOffset);
static_assert(IpxHeaderLayout::SourceSocket::kEnd == IpxHeaderLayout::kSize);

// SPX header: the IPX header and the connection fields after it.
struct SpxHeaderLayout : IpxHeaderLayout {
  using ConnectionControl = pc::Field<uint8_t, 30>;
  using DatastreamType = pc::Field<uint8_t, 31>;
  // The connection IDs as DX holds them.
  using SourceConnection = pc::Field<uint16_t, 32>;
  using DestConnection = pc::Field<uint16_t, 34>;
  using Sequence = pc::BigEndianField<uint16_t, 36>;
  using Acknowledge = pc::BigEndianField<uint16_t, 38>;
  using Allocation = pc::BigEndianField<uint16_t, 40>;
  static constexpr uint16_t kSize = 42;
};
static_assert(SpxHeaderLayout::ConnectionControl::kOffset == IpxHeaderLayout::kSize);
static_assert(SpxHeaderLayout::Allocation::kEnd == SpxHeaderLayout::kSize);

// The SPX connection status reply.
struct SpxStatusLayout {
  using LocalSocket = pc::BigEndianField<uint16_t, 16>;
  static constexpr uint16_t kSize = 44;
};

using IpxEcbView = pc::View<IpxEcbLayout>;
using IpxFragmentView = pc::View<IpxFragmentLayout>;
using IpxHeaderView = pc::View<IpxHeaderLayout>;
using SpxHeaderView = pc::View<SpxHeaderLayout>;

struct IpxFragment {
  pc::RealPtr address;
  uint16_t size;
};

// Clears a control block and fills in its socket and fragment list; the
// event service routine is left null.
void IpxEcbSetup(pc::RealPtr ecb, uint16_t socket, std::initializer_list<IpxFragment> fragments);
uint8_t IpxEcbInUse(pc::RealPtr ecb);
uint8_t IpxEcbCompletion(pc::RealPtr ecb);

// Looks for IPX (int 2Fh AX=7A00h) and keeps its entry point for the rest
// of the run: 0, or F0h when IPX is absent.
int16_t IpxInit();
// longevity 0 = short-lived; *socket 0 asks IPX to pick one, and the socket
// opened is stored back.
int16_t IpxSocketOpen(uint8_t longevity, uint16_t* socket);
int16_t IpxSocketClose(uint16_t socket);
// The immediate address (6 bytes) for a 12-byte network address, and the
// transport time in ticks (may be null).
int16_t IpxLocalTarget(const uint8_t* address, uint8_t* immediate, uint16_t* transport_time);
int16_t IpxPacketSend(pc::RealPtr ecb);
int16_t IpxPacketListen(pc::RealPtr ecb);
// Clock ticks (18.2 a second); F0h without IPX.
uint16_t IpxIntervalMarker();
// The workstation's network (4 bytes) and node (6 bytes).
int16_t IpxInternetAddress(uint8_t* address);
int16_t IpxRelinquish();
int16_t SpxConnect(uint8_t retry_count, uint8_t watchdog, pc::RealPtr ecb, uint16_t* connection);
int16_t SpxDisconnect(uint16_t connection, pc::RealPtr ecb);
// The 44-byte connection status.
int16_t SpxConnectionStatus(uint16_t connection, uint8_t* status);
int16_t SpxSequencedSend(uint16_t connection, pc::RealPtr ecb);
int16_t SpxSequencedListen(pc::RealPtr ecb);
