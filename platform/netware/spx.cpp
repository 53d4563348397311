// SPX connections over IPX: establishing one to a server's SPX socket,
// sequenced sends and listens, status and disconnection.
//
// A connection ID is what DX holds; in SPX headers and in the status reply
// it is stored as DX would be stored in memory (low byte first), so a
// program compares the two bytes of a header with DX directly.
#include <algorithm>

#include "platform/netware/network.h"

namespace pc::netware {

namespace {

// SpxConnect refuses with EFh once spx_ holds this many; a disconnect or an abort makes room
// again.
constexpr size_t kMaxSpxConnections = 8;
constexpr uint8_t kConnectionSystem = 0x80;
constexpr uint8_t kConnectionAckWanted = 0x40;

}  // namespace

// Connecting completes before the call returns: the server at the header's
// destination accepts at once, or there is no answer (EDh).
void Network::SpxConnect(Regs& r) {
  Memory& m = machine_->memory();
  const RealPtr ecb = RealMake(r.es, r.si);
  const uint32_t e = RealToPhysical(ecb);
  const uint16_t socket = ReadBig16(m, e + ecb::kSocket);
  // The first three checks report in AL and leave the ECB untouched. After them AL is 0, and the
  // outcome of the attempt goes into the ECB's completion code instead.
  if (std::find(sockets_.begin(), sockets_.end(), socket) == sockets_.end()) {
    r.set_al(0xFF);
    return;
  }
  // A fragment entry is a far pointer followed by a 16-bit size. The first one has to hold a whole
  // SPX header, because the fields below are written straight into it.
  const RealPtr header = m.Read32(e + ecb::kFragments);
  if (m.Read16(e + ecb::kFragmentCount) < 1 ||
      m.Read16(e + ecb::kFragments + 4) < spx_header::kSize) {
    r.set_al(0xFD);
    return;
  }
  if (spx_.size() >= kMaxSpxConnections) {
    r.set_al(0xEF);
    return;
  }
  // Adding 0x0101 changes both bytes of the ID each time (0x0101, 0x0202). The number is used up
  // even if the server does not answer.
  const uint16_t id = next_spx_id_;
  next_spx_id_ = static_cast<uint16_t>(next_spx_id_ + 0x0101);
  r.dx = id;
  r.set_al(0);
  m.Write8(e + ecb::kInUse, kInUseSending);

  const uint32_t h = RealToPhysical(header);
  NetworkNumber net{};
  m.ReadBlock(h + ipx_header::kDestNetwork, net.data(), 4);
  // Network 0 in a header means the sender's own network. The substitute serves the lookups below;
  // the program's header keeps its zero.
  if (net == NetworkNumber{}) net = description_.network;
  const uint16_t dest_socket = ReadBig16(m, h + ipx_header::kDestSocket);
  const int server = ServerAt(net.data(), m.Raw(h + ipx_header::kDestNode));
  NodeAddress expected{};
  uint16_t ticks = 0;
  // The packet would reach the server only through the right next hop, so the immediate address
  // the program put in the ECB must equal the one the route calls for.
  const bool routed =
      ImmediateAddressFor(net.data(), m.Raw(h + ipx_header::kDestNode), expected, ticks) &&
      std::equal(expected.begin(), expected.end(), m.Raw(e + ecb::kImmediateAddress));
  // server is tested first since it is negative when no server has the address and is used as an
  // index afterwards. The one socket that accepts is the server's diagnostic socket, on a server
  // with both diagnostics and SPX.
  const bool answers = server >= 0 && routed &&
                       description_.servers[static_cast<size_t>(server)].diagnostics &&
                       description_.servers[static_cast<size_t>(server)].spx &&
                       dest_socket == SpxDiagnosticSocket(static_cast<size_t>(server));
  if (!answers) {
    CompleteEcb(ecb, kCompletionNoAnswer);
    return;
  }
  Spx c;
  c.id = id;
  c.socket = socket;
  c.server = static_cast<size_t>(server);
  c.remote_id = next_remote_id_;
  next_remote_id_ = static_cast<uint16_t>(next_remote_id_ + 0x0203);
  c.remote_socket = dest_socket;
  // AH is still the caller's: set_al changed the low half of AX alone.
  c.watchdog = r.ah() != 0;
  c.immediate = expected;
  spx_[id] = c;
  // From here the program's header is filled in as it would have gone out, with this workstation
  // as the source. Addresses, sockets and counters are high byte first, the connection IDs low
  // byte first.
  WriteBig16(m, h + ipx_header::kChecksum, 0xFFFF);
  WriteBig16(m, h + ipx_header::kLength, spx_header::kSize);
  m.Write8(h + ipx_header::kPacketType, 5);
  m.WriteBlock(h + ipx_header::kSourceNetwork, description_.network.data(), 4);
  m.WriteBlock(h + ipx_header::kSourceNode, description_.node.data(), 6);
  WriteBig16(m, h + ipx_header::kSourceSocket, socket);
  m.Write8(h + spx_header::kConnectionControl, kConnectionSystem | kConnectionAckWanted);
  m.Write8(h + spx_header::kDatastreamType, 0);
  m.Write16(h + spx_header::kSourceConnection, id);
  m.Write16(h + spx_header::kDestConnection, c.remote_id);
  WriteBig16(m, h + spx_header::kSequence, 0);
  WriteBig16(m, h + spx_header::kAcknowledge, 0);
  WriteBig16(m, h + spx_header::kAllocation, 3);
  CompleteEcb(ecb, kCompletionOk);
}

// A sequenced send is done before the call returns; the server's answer
// follows as the server's reply delay allows.
void Network::SpxSend(Regs& r) {
  Memory& m = machine_->memory();
  const RealPtr ecb = RealMake(r.es, r.si);
  const uint32_t e = RealToPhysical(ecb);
  // The ECB is marked in use before the checks; every path below ends in CompleteEcb, which
  // reports the result there. No register carries an error.
  m.Write8(e + ecb::kInUse, kInUseSending);
  auto it = spx_.find(r.dx);
  if (it == spx_.end()) {
    CompleteEcb(ecb, kCompletionNoConnection);
    return;
  }
  bool ok = false;
  // Gather joins the ECB's fragments into one packet. Less than a full header cannot be an SPX
  // packet and completes as malformed.
  std::vector<uint8_t> packet = Gather(ecb, ok);
  if (!ok || packet.size() < spx_header::kSize) {
    CompleteEcb(ecb, kCompletionMalformed);
    return;
  }
  Spx& c = it->second;
  const uint32_t h = RealToPhysical(m.Read32(e + ecb::kFragments));
  WriteBig16(m, h + ipx_header::kChecksum, 0xFFFF);
  WriteBig16(m, h + ipx_header::kLength, static_cast<uint16_t>(packet.size()));
  m.Write16(h + spx_header::kSourceConnection, c.id);
  m.Write16(h + spx_header::kDestConnection, c.remote_id);
  // The packet carries the number before the increment; SpxStatus therefore shows the number the
  // next send will have.
  WriteBig16(m, h + spx_header::kSequence, c.sequence);
  c.sequence = static_cast<uint16_t>(c.sequence + 1);
  // Server and ID are copied out so that nothing in spx_ is referred to once CompleteEcb has run.
  const size_t server = c.server;
  const uint16_t id = c.id;
  CompleteEcb(ecb, kCompletionOk);
  // The request handler gets the data after the header. The packet was gathered before the header
  // fields were written, but they are not part of what is passed on.
  DiagnosticRequest(server, id,
                    std::vector<uint8_t>(packet.begin() + spx_header::kSize, packet.end()));
}

// Erasing the connection also drops the packets still waiting in its inbound queue. Listens stay
// posted, as they belong to the socket rather than to a connection.
void Network::SpxDisconnect(Regs& r) {
  Memory& m = machine_->memory();
  const RealPtr ecb = RealMake(r.es, r.si);
  m.Write8(RealToPhysical(ecb) + ecb::kInUse, kInUseSending);
  if (spx_.erase(r.dx) == 0) {
    CompleteEcb(ecb, kCompletionNoConnection);
    return;
  }
  CompleteEcb(ecb, kCompletionOk);
}

// An unknown ID returns its code and leaves out untouched; otherwise out must have room for
// kSpxStatusSize bytes.
uint8_t Network::SpxStatus(uint16_t id, RealPtr out) {
  auto it = spx_.find(id);
  if (it == spx_.end()) return kCompletionNoConnection;
  const Spx& c = it->second;
  const ServerDescription& s = description_.servers[c.server];
  Memory& m = machine_->memory();
  const uint32_t a = RealToPhysical(out);
  m.Fill(a, 0, kSpxStatusSize);
  m.Write8(a + 0, 2);  // established
  m.Write8(a + 1, c.watchdog ? 1 : 0);
  // Write16 stores the IDs low byte first, while WriteBig16 stores counters and sockets high byte
  // first: ID 0x0304 appears as 04 03, socket 0x4001 as 40 01.
  m.Write16(a + 2, c.id);
  m.Write16(a + 4, c.remote_id);
  WriteBig16(m, a + 6, c.sequence);
  // Counts packets queued for the program by DeliverSpx, including those no listen has taken yet.
  WriteBig16(m, a + 8, c.acknowledge);
  WriteBig16(m, a + 10, 3);
  WriteBig16(m, a + 12, c.sequence);
  WriteBig16(m, a + 14, 3);
  WriteBig16(m, a + 16, c.socket);
  m.WriteBlock(a + 18, c.immediate.data(), 6);
  m.WriteBlock(a + 24, s.network.data(), 4);
  m.WriteBlock(a + 28, s.node.data(), 6);
  WriteBig16(m, a + 34, c.remote_socket);
  WriteBig16(m, a + 36, 0);
  WriteBig16(m, a + 38, 2);
  return 0;
}

// Wraps data from the server in an SPX packet, queues it on the connection and tries to hand it to
// a listen. The header is seen from the server's side, so source and destination are the reverse
// of those in SpxConnect.
void Network::DeliverSpx(uint16_t id, std::vector<uint8_t> data) {
  auto it = spx_.find(id);
  // The reply may come after the connection was closed or aborted; it is then dropped.
  if (it == spx_.end()) return;
  Spx& c = it->second;
  const ServerDescription& s = description_.servers[c.server];
  std::vector<uint8_t> packet(spx_header::kSize, 0);
  // The length covers header and data and is stored high byte first, so 0x0123 becomes 01 23.
  const auto length = static_cast<uint16_t>(packet.size() + data.size());
  packet[0] = 0xFF;
  packet[1] = 0xFF;
  packet[2] = static_cast<uint8_t>(length >> 8);
  packet[3] = static_cast<uint8_t>(length);
  packet[ipx_header::kPacketType] = 5;
  std::copy(description_.network.begin(), description_.network.end(),
            packet.begin() + ipx_header::kDestNetwork);
  std::copy(description_.node.begin(), description_.node.end(),
            packet.begin() + ipx_header::kDestNode);
  packet[ipx_header::kDestSocket] = static_cast<uint8_t>(c.socket >> 8);
  packet[ipx_header::kDestSocket + 1] = static_cast<uint8_t>(c.socket);
  std::copy(s.network.begin(), s.network.end(), packet.begin() + ipx_header::kSourceNetwork);
  std::copy(s.node.begin(), s.node.end(), packet.begin() + ipx_header::kSourceNode);
  packet[ipx_header::kSourceSocket] = static_cast<uint8_t>(c.remote_socket >> 8);
  packet[ipx_header::kSourceSocket + 1] = static_cast<uint8_t>(c.remote_socket);
  packet[spx_header::kConnectionControl] = 0;
  packet[spx_header::kDatastreamType] = 0;
  packet[spx_header::kSourceConnection] = static_cast<uint8_t>(c.remote_id);
  packet[spx_header::kSourceConnection + 1] = static_cast<uint8_t>(c.remote_id >> 8);
  packet[spx_header::kDestConnection] = static_cast<uint8_t>(c.id);
  packet[spx_header::kDestConnection + 1] = static_cast<uint8_t>(c.id >> 8);
  // The two counters swap roles here: what this workstation expects next is the server's sequence
  // number, and what it will send next is what the server acknowledges.
  packet[spx_header::kSequence] = static_cast<uint8_t>(c.acknowledge >> 8);
  packet[spx_header::kSequence + 1] = static_cast<uint8_t>(c.acknowledge);
  packet[spx_header::kAcknowledge] = static_cast<uint8_t>(c.sequence >> 8);
  packet[spx_header::kAcknowledge + 1] = static_cast<uint8_t>(c.sequence);
  packet[spx_header::kAllocation + 1] = 3;
  // Counted when queued, not when a listen takes it, so several waiting packets still have
  // consecutive numbers.
  c.acknowledge = static_cast<uint16_t>(c.acknowledge + 1);
  packet.insert(packet.end(), data.begin(), data.end());
  c.inbound.push_back(std::move(packet));
  DeliverPendingSpx();
}

// Packets that arrived for a connection wait until a listen is posted on
// its socket, as SPX holds them back until the receiver has room.
void Network::DeliverPendingSpx() {
  for (auto& [id, c] : spx_) {
    while (!c.inbound.empty()) {
      // The lambda below needs a plain local: before C++20 it cannot capture the structured
      // binding c.
      const uint16_t socket = c.socket;
      auto it = std::find_if(posted_.begin(), posted_.end(),
                             [&](const Posted& p) { return p.spx && p.socket == socket; });
      // Listens are matched by socket, not by connection. If two connections share a socket, the
      // one earlier in spx_ is served first, and its queue is emptied as far as there are listens.
      if (it == posted_.end()) break;
      const RealPtr ecb = it->ecb;
      // The listen leaves posted_ before it is completed, so it cannot be matched a second time.
      posted_.erase(it);
      const std::vector<uint8_t> packet = std::move(c.inbound.front());
      c.inbound.pop_front();
      // A packet too large for the listen is not put back: it has left the queue, and the listen
      // completes as malformed.
      const bool fits = Scatter(ecb, packet);
      machine_->memory().WriteBlock(RealToPhysical(ecb) + ecb::kImmediateAddress,
                                    c.immediate.data(), 6);
      CompleteEcb(ecb, fits ? kCompletionOk : kCompletionMalformed);
    }
  }
}

// The server ends the connection abnormally: the first listen on its
// socket completes with EDh and names the connection in its header.
void Network::AbortSpx(uint16_t id) {
  auto c = spx_.find(id);
  if (c == spx_.end()) return;
  // Read before the erase, which invalidates c.
  const uint16_t socket = c->second.socket;
  spx_.erase(c);
  auto it = std::find_if(posted_.begin(), posted_.end(),
                         [&](const Posted& p) { return p.spx && p.socket == socket; });
  // Without a listen nothing is reported now; the next send or status call on this ID finds no
  // connection.
  if (it == posted_.end()) return;
  const RealPtr ecb = it->ecb;
  posted_.erase(it);
  Memory& m = machine_->memory();
  const uint32_t e = RealToPhysical(ecb);
  // The ID is written only if the first fragment can hold a header. A smaller listen still
  // completes with the same code, without naming the connection.
  if (m.Read16(e + ecb::kFragmentCount) >= 1 &&
      m.Read16(e + ecb::kFragments + 4) >= spx_header::kSize) {
    m.Write16(RealToPhysical(m.Read32(e + ecb::kFragments)) + spx_header::kDestConnection, id);
  }
  CompleteEcb(ecb, kCompletionNoAnswer);
}

}  // namespace pc::netware
