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

inline constexpr int16_t IPX_NOT_LOADED = 0xF0;

// Event control block layout.
inline constexpr uint16_t ECB_LINK = 0;
inline constexpr uint16_t ECB_ESR = 4;
inline constexpr uint16_t ECB_IN_USE = 8;
inline constexpr uint16_t ECB_COMPLETION = 9;
inline constexpr uint16_t ECB_SOCKET = 10;
inline constexpr uint16_t ECB_IMMEDIATE_ADDRESS = 28;
inline constexpr uint16_t ECB_FRAGMENT_COUNT = 34;
inline constexpr uint16_t ECB_FRAGMENTS = 36;
inline constexpr uint16_t ECB_FRAGMENT_SIZE = 6;
inline constexpr uint16_t EcbSize(uint16_t fragments) {
  return static_cast<uint16_t>(ECB_FRAGMENTS + fragments * ECB_FRAGMENT_SIZE);
}

// IPX header (30 bytes) and the SPX header that extends it (42 bytes).
inline constexpr uint16_t IPX_CHECKSUM = 0;
inline constexpr uint16_t IPX_LENGTH = 2;
inline constexpr uint16_t IPX_TRANSPORT_CONTROL = 4;
inline constexpr uint16_t IPX_PACKET_TYPE = 5;
inline constexpr uint16_t IPX_DEST_NETWORK = 6;
inline constexpr uint16_t IPX_DEST_NODE = 10;
inline constexpr uint16_t IPX_DEST_SOCKET = 16;
inline constexpr uint16_t IPX_SOURCE_NETWORK = 18;
inline constexpr uint16_t IPX_SOURCE_NODE = 22;
inline constexpr uint16_t IPX_SOURCE_SOCKET = 28;
inline constexpr uint16_t IPX_HEADER_SIZE = 30;
inline constexpr uint16_t SPX_CONNECTION_CONTROL = 30;
inline constexpr uint16_t SPX_DATASTREAM_TYPE = 31;
inline constexpr uint16_t SPX_SOURCE_CONNECTION = 32;
inline constexpr uint16_t SPX_DEST_CONNECTION = 34;
inline constexpr uint16_t SPX_SEQUENCE = 36;
inline constexpr uint16_t SPX_ACKNOWLEDGE = 38;
inline constexpr uint16_t SPX_ALLOCATION = 40;
inline constexpr uint16_t SPX_HEADER_SIZE = 42;
// SPX connection status reply.
inline constexpr uint16_t SPX_STATUS_SIZE = 44;
inline constexpr uint16_t SPX_STATUS_LOCAL_SOCKET = 16;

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
