/*
 * Finds a server's diagnostic socket over IPX, then asks questions of it over an SPX connection.
 * DiagBegin calls DiagConfigRequest, which rewrites the socket in the caller's address, posts the
 * listens and connects to the rewritten address; DiagSend and DiagReceive then work on that
 * connection until DiagEnd. IPX works on its control blocks in the background, so the calls here
 * post a block and poll its in-use flag. The blocks sit at fixed offsets of one per-machine
 * allocation, so one diagnostic connection can be open at a time: a second DiagBegin would rewrite
 * listens that IPX still owns.
 */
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
// The configuration reply: versions, the SPX diagnostic socket, the
// component list.
struct ConfigReplyLayout {
  using MajorVersion = pc::Field<uint8_t, 0>;
  using MinorVersion = pc::Field<uint8_t, 1>;
  using SpxSocket = pc::Bytes<2, 2>;  // high byte first, as an address holds it
  using Components = pc::Bytes<4, DIAG_COMPONENT_LIST_SIZE>;
  static constexpr uint16_t kSize = 58;
};
// Two version bytes, two socket bytes and 54 of components make the 58; the listen's data fragment
// is sized by it.
static_assert(ConfigReplyLayout::Components::kEnd == ConfigReplyLayout::kSize);
constexpr uint16_t kConfigReplySize = ConfigReplyLayout::kSize;
constexpr uint16_t kListenDataSize = 534;
constexpr int kListens = 4;
constexpr uint8_t kKnownServersRequest = 4;

// The static diagnostic block: where each control block, header and
// buffer lives, from the block's start.
constexpr uint16_t kListenStride = 48 + SpxHeaderLayout::kSize + kListenDataSize;
// Each listen is a run of control block, header and data, so listen 1 has its control block at
// kListenStride and its header 48 bytes further.
constexpr uint16_t ListenEcb(int i) { return static_cast<uint16_t>(i * kListenStride); }
constexpr uint16_t ListenHeader(int i) { return static_cast<uint16_t>(ListenEcb(i) + 48); }
constexpr uint16_t ListenData(int i) {
  return static_cast<uint16_t>(ListenHeader(i) + SpxHeaderLayout::kSize);
}
// The offsets from here on are chained, each starting from the one before: a changed size moves
// all that follows, and kBlockSize with it.
constexpr uint16_t kConfigListenEcb = kListens * kListenStride;
constexpr uint16_t kConfigListenHeader = kConfigListenEcb + 48;
constexpr uint16_t kConfigListenData = kConfigListenHeader + IpxHeaderLayout::kSize;
constexpr uint16_t kConfigSendEcb = kConfigListenData + kConfigReplySize + 6;
constexpr uint16_t kConfigSendHeader = kConfigSendEcb + 48;
constexpr uint16_t kConfigSendData = kConfigSendHeader + IpxHeaderLayout::kSize;
constexpr uint16_t kSendEcb = kConfigSendData + 2;
constexpr uint16_t kSendHeader = kSendEcb + 48;
constexpr uint16_t kSendData = kSendHeader + SpxHeaderLayout::kSize;
constexpr uint16_t kSendDataSize = 534;
constexpr uint16_t kConnectEcb = kSendData + kSendDataSize;
constexpr uint16_t kConnectHeader = kConnectEcb + 48;
constexpr uint16_t kDisconnectEcb = kConnectHeader + SpxHeaderLayout::kSize;
constexpr uint16_t kDisconnectHeader = kDisconnectEcb + 48;
constexpr uint16_t kBlockSize = kDisconnectHeader + SpxHeaderLayout::kSize;
// The 48 bytes set aside for each control block must hold its fragment list too, or the list would
// run into the header behind it.
static_assert(EcbSize(2) <= 48 && EcbSize(1) <= 48);

// What the diagnostic calls keep per machine: their block in conventional
// memory, and the socket and connection DiagBegin opened last.
struct DiagMachineState {
  // 0 until Block allocates it.
  pc::RealPtr block = 0;
  // 0 when there is no socket for DiagEnd to fall back on.
  uint16_t socket = 0;
  uint16_t connection = 0;
};

DiagMachineState& ThisMachine() { return pc::CurrentMachine().State<DiagMachineState>(); }

// Allocates the block on a machine's first use and keeps it, so later calls on that machine get
// the same addresses.
pc::RealPtr Block(uint16_t offset) {
  pc::RealPtr& block = ThisMachine().block;
  if (block == 0) block = pc::AllocStatic(kBlockSize);
  return block + offset;
}

// Memory's block reads and writes take this linear address, while IPX is given the real-mode
// pointer from Block.
uint32_t Physical(uint16_t offset) { return pc::RealToPhysical(Block(offset)); }

// Waits for a control block, giving IPX the processor between polls.
void WaitFor(pc::RealPtr ecb) {
  while (IpxEcbInUse(ecb) != 0) IpxRelinquish();
}

// The 16-bit cast keeps the difference right when the marker wraps: from FFF0h to 0010h gives 20h,
// 32 ticks.
uint16_t Elapsed(uint16_t since) { return static_cast<uint16_t>(IpxIntervalMarker() - since); }

}  // namespace

// Works on a socket of its own, closed again on each way out once opened. The address is changed
// only after the answer has arrived.
int16_t DiagConfigRequest(uint8_t* address, uint8_t* components) {
  pc::Memory& m = pc::Mem();
  uint16_t socket = kConfigSocket;
  if (IpxSocketOpen(0, &socket) != 0) return 1;
  uint8_t immediate[6] = {};
  const int16_t target = IpxLocalTarget(address, immediate, nullptr);
  if (target != 0) {
    // The socket number is fixed, so one left open would make the next request fail to open it.
    IpxSocketClose(socket);
    return target;
  }

  // The listen is posted before the request goes out, so that a quick answer finds a buffer
  // waiting.
  const pc::RealPtr listen = Block(kConfigListenEcb);
  IpxEcbSetup(listen, socket,
              {{Block(kConfigListenHeader), IpxHeaderLayout::kSize},
               {Block(kConfigListenData), kConfigReplySize}});
  // IpxEcbSetup clears the whole control block, so the immediate address can only go in after it.
  IpxEcbView(m, listen).CopyIn<IpxEcbLayout::ImmediateAddress>(immediate);
  IpxPacketListen(listen);

  const pc::RealPtr send = Block(kConfigSendEcb);
  IpxEcbSetup(send, socket,
              {{Block(kConfigSendHeader), IpxHeaderLayout::kSize}, {Block(kConfigSendData), 1}});
  IpxEcbView(m, send).CopyIn<IpxEcbLayout::ImmediateAddress>(immediate);
  const IpxHeaderView h(m, Block(kConfigSendHeader));
  h.Fill(0);
  h.Set<IpxHeaderLayout::PacketType>(kDiagnosticPacketType);
  h.CopyIn<IpxHeaderLayout::DestNetwork>(address);
  // The node follows the 4 network bytes. The caller's own socket, bytes 10 and 11, plays no part
  // in this header; the request goes to 0456h.
  h.CopyIn<IpxHeaderLayout::DestNode>(address + IpxHeaderLayout::DestNetwork::kLength);
  h.Set<IpxHeaderLayout::DestSocket>(kDiagnosticSocket);
  uint8_t own[10];
  IpxInternetAddress(own);
  h.CopyIn<IpxHeaderLayout::SourceNetwork>(own);
  h.CopyIn<IpxHeaderLayout::SourceNode>(own + IpxHeaderLayout::SourceNetwork::kLength);
  h.Set<IpxHeaderLayout::SourceSocket>(socket);
  m.Write8(Physical(kConfigSendData), 0);  // no exclusions
  IpxPacketSend(send);

  WaitFor(send);
  // The clock starts once the send is done, so a slow send does not shorten the wait for the
  // answer. 72 ticks are about 4 seconds.
  const uint16_t start = IpxIntervalMarker();
  while (IpxEcbInUse(listen) != 0 && Elapsed(start) <= DIAG_CONFIGURATION_TICKS) IpxRelinquish();
  // Read before the close, because closing the socket cancels a pending listen and the in-use
  // value to be returned would be lost.
  const uint8_t listen_in_use = IpxEcbInUse(listen);
  IpxSocketClose(socket);

  if (IpxEcbCompletion(send) != 0) return IpxEcbCompletion(send);
  if (listen_in_use != 0) return listen_in_use;
  if (IpxEcbCompletion(listen) != 0) return IpxEcbCompletion(listen);
  const pc::View<ConfigReplyLayout> reply(m, Block(kConfigListenData));
  // Both sides hold the socket high byte first, so it is copied without a swap.
  reply.CopyOut<ConfigReplyLayout::SpxSocket>(address + 10);
  reply.CopyOut<ConfigReplyLayout::Components>(components);
  return 0;
}

int16_t DiagBegin(uint8_t* address, uint8_t* components, uint16_t* connection) {
  pc::Memory& m = pc::Mem();
  // Socket 0 lets IPX pick a free number, which is stored here.
  uint16_t socket = 0;
  if (IpxSocketOpen(0, &socket) != 0) return DIAG_CONNECT_FAILED;
  if (DiagConfigRequest(address, components) != 0) {
    IpxSocketClose(socket);
    return DIAG_NO_CONFIGURATION;
  }
  // SPX needs listens to receive on this socket, so they are posted before the connect call. The
  // headers are cleared because DiagReceive tells packets apart by the connection ID in them.
  for (int i = 0; i < kListens; ++i) {
    SpxHeaderView(m, Block(ListenHeader(i))).Fill(0);
    IpxEcbSetup(Block(ListenEcb(i)), socket,
                {{Block(ListenHeader(i)), SpxHeaderLayout::kSize},
                 {Block(ListenData(i)), kListenDataSize}});
    SpxSequencedListen(Block(ListenEcb(i)));
  }
  const pc::RealPtr connect = Block(kConnectEcb);
  IpxEcbSetup(connect, socket, {{Block(kConnectHeader), SpxHeaderLayout::kSize}});
  const SpxHeaderView h(m, Block(kConnectHeader));
  h.Fill(0);
  h.Set<SpxHeaderLayout::PacketType>(kSpxPacketType);
  // By now the address ends in the server's SPX diagnostic socket, put there by DiagConfigRequest.
  h.CopyIn<SpxHeaderLayout::DestAddress>(address);
  uint8_t immediate[6] = {};
  IpxLocalTarget(address, immediate, nullptr);
  IpxEcbView(m, connect).CopyIn<IpxEcbLayout::ImmediateAddress>(immediate);
  int16_t result = 0;
  // The connection is made in two steps: the call's own code says whether the attempt began, the
  // control block's completion whether the server accepted.
  if (SpxConnect(0, 0, connect, connection) != 0) {
    result = DIAG_CONNECT_FAILED;
  } else {
    WaitFor(connect);
    if (IpxEcbCompletion(connect) != 0) result = DIAG_CONNECT_REFUSED;
  }
  if (result != 0) {
    IpxSocketClose(socket);
  } else {
    // Kept for DiagEnd, which can't ask SPX for the socket once the server has ended the
    // connection.
    ThisMachine().socket = socket;
    ThisMachine().connection = *connection;
  }
  return result;
}

int16_t DiagSend(uint16_t connection, const uint8_t* data, uint16_t length) {
  uint8_t status[SpxStatusLayout::kSize];
  if (SpxConnectionStatus(connection, status) != 0) return DIAG_NO_STATUS;
  pc::Memory& m = pc::Mem();
  // A longer packet is cut, not refused: with a length of 600 the first 534 bytes are sent.
  if (length > kSendDataSize) length = kSendDataSize;
  // The status block holds the socket high byte first; IpxEcbSetup takes it as a plain number.
  const uint16_t socket = nwbytes::Big16(status + SpxStatusLayout::LocalSocket::kOffset);
  const pc::RealPtr send = Block(kSendEcb);
  IpxEcbSetup(send, socket,
              {{Block(kSendHeader), SpxHeaderLayout::kSize}, {Block(kSendData), length}});
  const SpxHeaderView h(m, Block(kSendHeader));
  h.Fill(0);
  h.Set<SpxHeaderLayout::ConnectionControl>(0);
  h.Set<SpxHeaderLayout::DatastreamType>(0);
  m.WriteBlock(Physical(kSendData), data, length);
  SpxSequencedSend(connection, send);
  WaitFor(send);
  return IpxEcbCompletion(send) != 0 ? DIAG_SEND_FAILED : 0;
}

// Scans the listens until a finished one carries this connection's ID. first_length and
// second_length together must stay within the 534 bytes of a listen buffer, or the second read
// runs into the next block.
int16_t DiagReceive(uint16_t connection, uint8_t* first, uint16_t first_length, uint8_t* second,
                    uint16_t second_length) {
  pc::Memory& m = pc::Mem();
  const uint16_t start = IpxIntervalMarker();
  for (;;) {
    for (int i = 0; i < kListens; ++i) {
      const pc::RealPtr ecb = Block(ListenEcb(i));
      if (IpxEcbInUse(ecb) != 0) continue;
      // The header holds the connection ID as DX holds it.
      const SpxHeaderView header(m, Block(ListenHeader(i)));
      if (header.Get<SpxHeaderLayout::DestConnection>() != connection) continue;
      if (IpxEcbCompletion(ecb) != 0) return DIAG_RECEIVE_FAILED;
      m.ReadBlock(Physical(ListenData(i)), first, first_length);
      m.ReadBlock(Physical(ListenData(i)) + first_length, second, second_length);
      // The data is copied out before this, as IPX may overwrite the buffer once the listen is
      // posted again. The socket and fragments in the control block still stand, so no new setup
      // is needed.
      header.Fill(0);
      SpxSequencedListen(ecb);
      return 0;
    }
    // Tested after a full scan, so a packet already there is found at once. 182 ticks are about 10
    // seconds.
    if (Elapsed(start) > DIAG_RECEIVE_TICKS) return DIAG_RECEIVE_FAILED;
    IpxRelinquish();
  }
}

int16_t DiagEnd(uint16_t connection) {
  uint8_t status[SpxStatusLayout::kSize];
  if (SpxConnectionStatus(connection, status) != 0) {
    // A connection the server ended is gone, but the socket DiagBegin
    // opened for it still holds listens: it is closed all the same.
    DiagMachineState& machine = ThisMachine();
    // The ID must match, so that an old connection's number does not close the socket of a newer
    // one.
    if (machine.socket != 0 && machine.connection == connection) {
      IpxSocketClose(machine.socket);
      machine.socket = 0;
    }
    return DIAG_NO_STATUS;
  }
  const uint16_t socket = nwbytes::Big16(status + SpxStatusLayout::LocalSocket::kOffset);
  const pc::RealPtr ecb = Block(kDisconnectEcb);
  IpxEcbSetup(ecb, socket, {{Block(kDisconnectHeader), SpxHeaderLayout::kSize}});
  SpxHeaderView(pc::Mem(), Block(kDisconnectHeader)).Fill(0);
  SpxDisconnect(connection, ecb);
  WaitFor(ecb);
  const int16_t result = IpxEcbCompletion(ecb) != 0 ? DIAG_DISCONNECT_FAILED : 0;
  // Closing the socket also ends the listens still posted on it.
  IpxSocketClose(socket);
  // Forgotten so that a later DiagEnd does not close a number that may by then belong to another
  // user.
  ThisMachine().socket = 0;
  return result;
}

int16_t DiagKnownServers(uint16_t connection, uint8_t component, uint16_t start, uint8_t* header,
                         uint8_t* page) {
  // The start goes low byte first: entry 300 (012Ch) is sent as 2Ch 01h.
  const uint8_t request[4] = {component, kKnownServersRequest, static_cast<uint8_t>(start),
                              static_cast<uint8_t>(start >> 8)};
  const int16_t sent = DiagSend(connection, request, sizeof request);
  if (sent != 0) return sent;
  // 5 and 502 bytes make 507, within the 534 of a listen buffer.
  return DiagReceive(connection, header, 5, page, 502);
}
