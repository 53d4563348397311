#include "netware/diag.h"

#include <cstring>

#include "netware/ipx.h"
#include "netware/nwbytes.h"
#include "platform/dosmem.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t kConfigSocket = 0x4545;
constexpr uint16_t kDiagnosticSocket = 0x0456;
constexpr uint8_t kDiagnosticPacketType = 4;
constexpr uint8_t kSpxPacketType = 5;
constexpr uint16_t kConfigReplySize = 58;
constexpr uint16_t kListenDataSize = 534;
constexpr int kListens = 4;
constexpr uint8_t kKnownServersRequest = 4;

// The static diagnostic block: where each control block, header and
// buffer lives, from the block's start.
constexpr uint16_t kListenStride = 48 + SPX_HEADER_SIZE + kListenDataSize;
constexpr uint16_t ListenEcb(int i) { return static_cast<uint16_t>(i * kListenStride); }
constexpr uint16_t ListenHeader(int i) { return static_cast<uint16_t>(ListenEcb(i) + 48); }
constexpr uint16_t ListenData(int i) {
  return static_cast<uint16_t>(ListenHeader(i) + SPX_HEADER_SIZE);
}
constexpr uint16_t kConfigListenEcb = kListens * kListenStride;
constexpr uint16_t kConfigListenHeader = kConfigListenEcb + 48;
constexpr uint16_t kConfigListenData = kConfigListenHeader + IPX_HEADER_SIZE;
constexpr uint16_t kConfigSendEcb = kConfigListenData + kConfigReplySize + 6;
constexpr uint16_t kConfigSendHeader = kConfigSendEcb + 48;
constexpr uint16_t kConfigSendData = kConfigSendHeader + IPX_HEADER_SIZE;
constexpr uint16_t kSendEcb = kConfigSendData + 2;
constexpr uint16_t kSendHeader = kSendEcb + 48;
constexpr uint16_t kSendData = kSendHeader + SPX_HEADER_SIZE;
constexpr uint16_t kSendDataSize = 534;
constexpr uint16_t kConnectEcb = kSendData + kSendDataSize;
constexpr uint16_t kConnectHeader = kConnectEcb + 48;
constexpr uint16_t kDisconnectEcb = kConnectHeader + SPX_HEADER_SIZE;
constexpr uint16_t kDisconnectHeader = kDisconnectEcb + 48;
constexpr uint16_t kBlockSize = kDisconnectHeader + SPX_HEADER_SIZE;
static_assert(EcbSize(2) <= 48 && EcbSize(1) <= 48);

const int kBlockKey = 1;
// The socket and connection DiagBegin opened last, per machine.
const int kSocketKey = 2;
const int kConnectionKey = 3;

pc::RealPtr Block(uint16_t offset) {
  uint32_t& block = pc::CurrentMachine().Slot(&kBlockKey);
  if (block == 0) block = pc::AllocStatic(kBlockSize);
  return block + offset;
}

uint32_t Physical(uint16_t offset) { return pc::RealToPhysical(Block(offset)); }

// Waits for a control block, giving IPX the processor between polls.
void WaitFor(pc::RealPtr ecb) {
  while (IpxEcbInUse(ecb) != 0) IpxRelinquish();
}

uint16_t Elapsed(uint16_t since) { return static_cast<uint16_t>(IpxIntervalMarker() - since); }

}  // namespace

int16_t DiagConfigRequest(uint8_t* address, uint8_t* components) {
  pc::Memory& m = pc::Mem();
  uint16_t socket = kConfigSocket;
  if (IpxSocketOpen(0, &socket) != 0) return 1;
  uint8_t immediate[6] = {};
  const int16_t target = IpxLocalTarget(address, immediate, nullptr);
  if (target != 0) {
    IpxSocketClose(socket);
    return target;
  }

  const pc::RealPtr listen = Block(kConfigListenEcb);
  IpxEcbSetup(listen, socket,
              {{Block(kConfigListenHeader), IPX_HEADER_SIZE},
               {Block(kConfigListenData), kConfigReplySize}});
  m.WriteBlock(Physical(kConfigListenEcb) + ECB_IMMEDIATE_ADDRESS, immediate, 6);
  IpxPacketListen(listen);

  const pc::RealPtr send = Block(kConfigSendEcb);
  IpxEcbSetup(send, socket,
              {{Block(kConfigSendHeader), IPX_HEADER_SIZE}, {Block(kConfigSendData), 1}});
  m.WriteBlock(Physical(kConfigSendEcb) + ECB_IMMEDIATE_ADDRESS, immediate, 6);
  const uint32_t h = Physical(kConfigSendHeader);
  m.Fill(h, 0, IPX_HEADER_SIZE);
  m.Write8(h + IPX_PACKET_TYPE, kDiagnosticPacketType);
  m.WriteBlock(h + IPX_DEST_NETWORK, address, 10);
  nwbytes::PutBig16(m.Raw(h + IPX_DEST_SOCKET), kDiagnosticSocket);
  uint8_t own[10];
  IpxInternetAddress(own);
  m.WriteBlock(h + IPX_SOURCE_NETWORK, own, 10);
  nwbytes::PutBig16(m.Raw(h + IPX_SOURCE_SOCKET), socket);
  m.Write8(Physical(kConfigSendData), 0);  // no exclusions
  IpxPacketSend(send);

  WaitFor(send);
  const uint16_t start = IpxIntervalMarker();
  while (IpxEcbInUse(listen) != 0 && Elapsed(start) <= DIAG_CONFIGURATION_TICKS) IpxRelinquish();
  const uint8_t listen_in_use = IpxEcbInUse(listen);
  IpxSocketClose(socket);

  if (IpxEcbCompletion(send) != 0) return IpxEcbCompletion(send);
  if (listen_in_use != 0) return listen_in_use;
  if (IpxEcbCompletion(listen) != 0) return IpxEcbCompletion(listen);
  const uint32_t reply = Physical(kConfigListenData);
  address[10] = m.Read8(reply + 2);
  address[11] = m.Read8(reply + 3);
  m.ReadBlock(reply + 4, components, DIAG_COMPONENT_LIST_SIZE);
  return 0;
}

int16_t DiagBegin(uint8_t* address, uint8_t* components, uint16_t* connection) {
  pc::Memory& m = pc::Mem();
  uint16_t socket = 0;
  if (IpxSocketOpen(0, &socket) != 0) return DIAG_CONNECT_FAILED;
  if (DiagConfigRequest(address, components) != 0) {
    IpxSocketClose(socket);
    return DIAG_NO_CONFIGURATION;
  }
  for (int i = 0; i < kListens; ++i) {
    m.Fill(Physical(ListenHeader(i)), 0, SPX_HEADER_SIZE);
    IpxEcbSetup(
        Block(ListenEcb(i)), socket,
        {{Block(ListenHeader(i)), SPX_HEADER_SIZE}, {Block(ListenData(i)), kListenDataSize}});
    SpxSequencedListen(Block(ListenEcb(i)));
  }
  const pc::RealPtr connect = Block(kConnectEcb);
  IpxEcbSetup(connect, socket, {{Block(kConnectHeader), SPX_HEADER_SIZE}});
  const uint32_t h = Physical(kConnectHeader);
  m.Fill(h, 0, SPX_HEADER_SIZE);
  m.Write8(h + IPX_PACKET_TYPE, kSpxPacketType);
  m.WriteBlock(h + IPX_DEST_NETWORK, address, 12);
  uint8_t immediate[6] = {};
  IpxLocalTarget(address, immediate, nullptr);
  m.WriteBlock(Physical(kConnectEcb) + ECB_IMMEDIATE_ADDRESS, immediate, 6);
  int16_t result = 0;
  if (SpxConnect(0, 0, connect, connection) != 0) {
    result = DIAG_CONNECT_FAILED;
  } else {
    WaitFor(connect);
    if (IpxEcbCompletion(connect) != 0) result = DIAG_CONNECT_REFUSED;
  }
  if (result != 0) {
    IpxSocketClose(socket);
  } else {
    pc::CurrentMachine().Slot(&kSocketKey) = socket;
    pc::CurrentMachine().Slot(&kConnectionKey) = *connection;
  }
  return result;
}

int16_t DiagSend(uint16_t connection, const uint8_t* data, uint16_t length) {
  uint8_t status[SPX_STATUS_SIZE];
  if (SpxConnectionStatus(connection, status) != 0) return DIAG_NO_STATUS;
  pc::Memory& m = pc::Mem();
  if (length > kSendDataSize) length = kSendDataSize;
  const uint16_t socket = nwbytes::Big16(status + SPX_STATUS_LOCAL_SOCKET);
  const pc::RealPtr send = Block(kSendEcb);
  IpxEcbSetup(send, socket, {{Block(kSendHeader), SPX_HEADER_SIZE}, {Block(kSendData), length}});
  m.Fill(Physical(kSendHeader), 0, SPX_HEADER_SIZE);
  m.Write8(Physical(kSendHeader) + SPX_CONNECTION_CONTROL, 0);
  m.Write8(Physical(kSendHeader) + SPX_DATASTREAM_TYPE, 0);
  m.WriteBlock(Physical(kSendData), data, length);
  SpxSequencedSend(connection, send);
  WaitFor(send);
  return IpxEcbCompletion(send) != 0 ? DIAG_SEND_FAILED : 0;
}

int16_t DiagReceive(uint16_t connection, uint8_t* first, uint16_t first_length, uint8_t* second,
                    uint16_t second_length) {
  pc::Memory& m = pc::Mem();
  const uint16_t start = IpxIntervalMarker();
  for (;;) {
    for (int i = 0; i < kListens; ++i) {
      const pc::RealPtr ecb = Block(ListenEcb(i));
      if (IpxEcbInUse(ecb) != 0) continue;
      // The header holds the connection ID as DX holds it.
      if (m.Read16(Physical(ListenHeader(i)) + SPX_DEST_CONNECTION) != connection) continue;
      if (IpxEcbCompletion(ecb) != 0) return DIAG_RECEIVE_FAILED;
      m.ReadBlock(Physical(ListenData(i)), first, first_length);
      m.ReadBlock(Physical(ListenData(i)) + first_length, second, second_length);
      m.Fill(Physical(ListenHeader(i)), 0, SPX_HEADER_SIZE);
      SpxSequencedListen(ecb);
      return 0;
    }
    if (Elapsed(start) > DIAG_RECEIVE_TICKS) return DIAG_RECEIVE_FAILED;
    IpxRelinquish();
  }
}

int16_t DiagEnd(uint16_t connection) {
  uint8_t status[SPX_STATUS_SIZE];
  if (SpxConnectionStatus(connection, status) != 0) {
    // A connection the server ended is gone, but the socket DiagBegin
    // opened for it still holds listens: it is closed all the same.
    uint32_t& socket = pc::CurrentMachine().Slot(&kSocketKey);
    if (socket != 0 && pc::CurrentMachine().Slot(&kConnectionKey) == connection) {
      IpxSocketClose(static_cast<uint16_t>(socket));
      socket = 0;
    }
    return DIAG_NO_STATUS;
  }
  const uint16_t socket = nwbytes::Big16(status + SPX_STATUS_LOCAL_SOCKET);
  const pc::RealPtr ecb = Block(kDisconnectEcb);
  IpxEcbSetup(ecb, socket, {{Block(kDisconnectHeader), SPX_HEADER_SIZE}});
  pc::Mem().Fill(Physical(kDisconnectHeader), 0, SPX_HEADER_SIZE);
  SpxDisconnect(connection, ecb);
  WaitFor(ecb);
  const int16_t result = IpxEcbCompletion(ecb) != 0 ? DIAG_DISCONNECT_FAILED : 0;
  // Closing the socket also ends the listens still posted on it.
  IpxSocketClose(socket);
  pc::CurrentMachine().Slot(&kSocketKey) = 0;
  return result;
}

int16_t DiagKnownServers(uint16_t connection, uint8_t component, uint16_t start, uint8_t* header,
                         uint8_t* page) {
  const uint8_t request[4] = {component, kKnownServersRequest, static_cast<uint8_t>(start),
                              static_cast<uint8_t>(start >> 8)};
  const int16_t sent = DiagSend(connection, request, sizeof request);
  if (sent != 0) return sent;
  return DiagReceive(connection, header, 5, page, 502);
}
