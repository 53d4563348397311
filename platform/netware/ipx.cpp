// IPX behind the far entry point: sockets, event control blocks with their
// fragment lists, packets to and from the servers, the interval marker and
// the work queue that completes control blocks in the background.
#include <algorithm>
#include <thread>

#include "platform/console.h"
#include "platform/netware/network.h"

namespace pc::netware {

namespace {

// Socket numbers sit high byte first in registers as well: socket 0456h arrives in DX as 5604h,
// and Swap(0x5604) gives 0x0456. The same call converts in both directions.
uint16_t Swap(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

constexpr double kTicksPerSecond = 1193182.0 / 65536.0;  // 18.2 Hz
constexpr size_t kMaxSockets = 20;

}  // namespace

// On a stepped clock the time is the offset alone, so it moves only when code here moves it.
// Otherwise the offset is added to real time since boot: 10 seconds give 182 ticks, the fraction
// being cut off.
uint32_t Network::Ticks() const {
  if (description_.clock == ClockMode::kStepped) return tick_offset_;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - boot_time_;
  return tick_offset_ + static_cast<uint32_t>(elapsed.count() * kTicksPerSecond);
}

// Shifting the offset works for both clock modes. A jump over several due times still runs the
// work in due order, but each action sees the time after the jump.
void Network::AdvanceClock(uint32_t ticks) {
  tick_offset_ += ticks;
  Pump();
}

// With delay 0 the action normally runs before this returns. When called from inside a running
// action, the inner Pump does nothing and the outer loop picks the new event up.
void Network::Schedule(uint32_t delay, std::function<void()> action) {
  events_.push_back({Ticks() + delay, event_order_++, std::move(action)});
  Pump();
}

// Does the work that has fallen due, oldest first; work that it schedules
// for now is done in the same pass.
void Network::Pump() {
  // Actions can call Schedule, and an event service routine can enter IpxFunction, both of which
  // pump again. The flag keeps one loop in charge, so actions never nest.
  if (pumping_) return;
  pumping_ = true;
  for (;;) {
    // The time is read afresh each round, so work that falls due while earlier actions run is not
    // left behind.
    const uint32_t now = Ticks();
    auto next = events_.end();
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if (it->due > now) continue;
      // The earliest due time wins, and the order number breaks ties: of two events due at tick 5
      // with orders 3 and 7, order 3 runs first.
      if (next == events_.end() || it->due < next->due ||
          (it->due == next->due && it->order < next->order)) {
        next = it;
      }
    }
    if (next == events_.end()) break;
    // The action is moved out and its event erased before it runs, because the action may add
    // events and so invalidate the iterator.
    std::function<void()> action = std::move(next->action);
    events_.erase(next);
    action();
  }
  pumping_ = false;
}

// Sets the final state of the block before its service routine runs, since that routine may
// inspect the block or post it again. For that reason callers take a listening block out of
// posted_ first.
void Network::CompleteEcb(RealPtr ecb, uint8_t completion) {
  Memory& m = machine_->memory();
  const uint32_t e = RealToPhysical(ecb);
  m.Write8(e + ecb::kCompletion, completion);
  m.Write8(e + ecb::kInUse, 0);
  const RealPtr esr = m.Read32(e + ecb::kEsr);
  if (esr != 0 && machine_->HasFarEntry(esr)) {
    Regs r;
    // The service routine finds its control block in ES:SI, and AL = FFh tells it that IPX made
    // the call. It gets its own register set, so the caller's registers stay as they were.
    r.es = RealSegment(ecb);
    r.si = RealOffset(ecb);
    r.set_al(0xFF);
    machine_->CallFar(esr, r);
  }
}

// The bytes the fragments of a control block describe, in order; ok is
// false for a fragment list that cannot be right.
std::vector<uint8_t> Network::Gather(RealPtr ecb, bool& ok) const {
  const Memory& m = machine_->memory();
  const uint32_t e = RealToPhysical(ecb);
  const uint16_t count = m.Read16(e + ecb::kFragmentCount);
  std::vector<uint8_t> bytes;
  // A count outside 1 to 16 skips the copying altogether. Callers must test ok, as bytes may be
  // returned even when it is false.
  ok = count >= 1 && count <= 16;
  for (uint16_t i = 0; ok && i < count; ++i) {
    const uint32_t f = e + ecb::kFragments + static_cast<uint32_t>(i) * ecb::kFragmentSize;
    const RealPtr address = m.Read32(f);
    const uint16_t size = m.Read16(f + 4);
    for (uint16_t k = 0; k < size; ++k) {
      // Only the offset is advanced, and it wraps within its segment as in real mode: the byte
      // after offset FFFFh is at offset 0000h of the same segment.
      bytes.push_back(m.Read8(
          PhysicalMake(RealSegment(address), static_cast<uint16_t>(RealOffset(address) + k))));
    }
  }
  // 576 bytes is the classic IPX packet limit, header included; the total is known only after all
  // fragments are read.
  ok = ok && bytes.size() <= 576;
  return bytes;
}

// Writes a packet across the fragments of a control block; false when it
// did not fit (the rest is lost).
bool Network::Scatter(RealPtr ecb, const std::vector<uint8_t>& packet) const {
  Memory& m = machine_->memory();
  const uint32_t e = RealToPhysical(ecb);
  const uint16_t count = m.Read16(e + ecb::kFragmentCount);
  // Counts across all fragments: a 40-byte packet over fragments of 30 and 8 bytes stops at 38,
  // and the result is false.
  size_t at = 0;
  for (uint16_t i = 0; i < count && i < 16 && at < packet.size(); ++i) {
    const uint32_t f = e + ecb::kFragments + static_cast<uint32_t>(i) * ecb::kFragmentSize;
    const RealPtr address = m.Read32(f);
    const uint16_t size = m.Read16(f + 4);
    for (uint16_t k = 0; k < size && at < packet.size(); ++k, ++at) {
      m.Write8(PhysicalMake(RealSegment(address), static_cast<uint16_t>(RealOffset(address) + k)),
               packet[at]);
    }
  }
  return at == packet.size();
}

// Finds the node address a packet must be handed to first. On the own network, also written as 0,
// that is the target itself; for a network with a described server it is the router. On false, out
// and ticks are left untouched.
bool Network::ImmediateAddressFor(const uint8_t* network, const uint8_t* node, NodeAddress& out,
                                  uint16_t& ticks) const {
  const NetworkNumber zero{};
  const bool local = std::equal(zero.begin(), zero.end(), network) ||
                     std::equal(description_.network.begin(), description_.network.end(), network);
  if (local) {
    std::copy(node, node + 6, out.begin());
    ticks = 1;
    return true;
  }
  for (const ServerDescription& s : description_.servers) {
    if (std::equal(s.network.begin(), s.network.end(), network)) {
      out = description_.router;
      ticks = 2;
      return true;
    }
  }
  return false;
}

void Network::DeliverIpx(uint16_t socket, std::vector<uint8_t> packet,
                         const NodeAddress& immediate) {
  // The oldest matching listen takes the packet, and each packet uses up one listen. SPX listens
  // on the same socket are passed over.
  auto it = std::find_if(posted_.begin(), posted_.end(),
                         [&](const Posted& p) { return !p.spx && p.socket == socket; });
  if (it == posted_.end()) return;  // nobody listens: IPX drops the packet
  const RealPtr ecb = it->ecb;
  // Removed before completion, because the service routine may post this same block again and that
  // new entry must survive.
  posted_.erase(it);
  const bool fits = Scatter(ecb, packet);
  machine_->memory().WriteBlock(RealToPhysical(ecb) + ecb::kImmediateAddress, immediate.data(), 6);
  // A packet too long for the buffers still ends the listen, with the part that fitted already
  // stored.
  CompleteEcb(ecb, fits ? kCompletionOk : kCompletionMalformed);
}

// Sends at once: the control block is done before the call returns. IPX
// fills in the header's checksum, length, transport control and source;
// the packet reaches a server only when the immediate address is the one
// that leads there.
void Network::SendPacket(RealPtr ecb) {
  Memory& m = machine_->memory();
  const uint32_t e = RealToPhysical(ecb);
  m.Write8(e + ecb::kInUse, kInUseSending);
  const uint16_t socket = ReadBig16(m, e + ecb::kSocket);
  bool ok = false;
  std::vector<uint8_t> packet = Gather(ecb, ok);
  // The block's form is checked before its socket, so a bad fragment list on a closed socket
  // reports FDh, not FFh.
  if (!ok || packet.size() < ipx_header::kSize) {
    CompleteEcb(ecb, kCompletionMalformed);
    return;
  }
  if (std::find(sockets_.begin(), sockets_.end(), socket) == sockets_.end()) {
    CompleteEcb(ecb, kCompletionSocketNotOpen);
    return;
  }
  const auto length = static_cast<uint16_t>(packet.size());
  packet[0] = 0xFF;
  packet[1] = 0xFF;
  packet[2] = static_cast<uint8_t>(length >> 8);
  packet[3] = static_cast<uint8_t>(length);
  packet[4] = 0;
  std::copy(description_.network.begin(), description_.network.end(),
            packet.begin() + ipx_header::kSourceNetwork);
  std::copy(description_.node.begin(), description_.node.end(),
            packet.begin() + ipx_header::kSourceNode);
  packet[ipx_header::kSourceSocket] = static_cast<uint8_t>(socket >> 8);
  packet[ipx_header::kSourceSocket + 1] = static_cast<uint8_t>(socket);
  // The fragment holding the header sees what IPX filled in.
  const RealPtr first = m.Read32(e + ecb::kFragments);
  // Only the header is written back. The data lies unchanged in the program's buffers.
  m.WriteBlock(RealToPhysical(first), packet.data(), ipx_header::kSize);

  NetworkNumber net{};
  std::copy_n(packet.begin() + ipx_header::kDestNetwork, 4, net.begin());
  // The replacement serves routing only; the packet itself keeps network 0 in its header.
  if (net == NetworkNumber{}) net = description_.network;  // 0: this network
  const uint8_t* node = packet.data() + ipx_header::kDestNode;
  const uint16_t dest_socket = static_cast<uint16_t>((packet[ipx_header::kDestSocket] << 8) |
                                                     packet[ipx_header::kDestSocket + 1]);
  NodeAddress expected{};
  uint16_t ticks = 0;
  // Having a route is not enough: the immediate address the program put in the block must equal
  // the one worked out here.
  const bool routed =
      ImmediateAddressFor(net.data(), node, expected, ticks) &&
      std::equal(expected.begin(), expected.end(), m.Raw(e + ecb::kImmediateAddress));
  // The send succeeds even if the packet then goes nowhere, as IPX does not promise delivery. The
  // sender's service routine runs before any delivery, and packet is a private copy, so it may
  // reuse its buffers.
  CompleteEcb(ecb, kCompletionOk);
  if (!routed) return;
  // A packet to this workstation's own address goes straight to its own listeners.
  if (net == description_.network &&
      std::equal(description_.node.begin(), description_.node.end(), node)) {
    DeliverIpx(dest_socket, packet, description_.node);
    return;
  }
  const int server = ServerAt(net.data(), node);
  // Servers take plain IPX packets on the diagnostic socket only; others are dropped without a
  // sign to the sender.
  if (server >= 0 && dest_socket == kDiagnosticSocket) {
    DiagnosticPacket(static_cast<size_t>(server), packet);
  }
}

void Network::Listen(RealPtr ecb, bool spx, Regs& r) {
  Memory& m = machine_->memory();
  const uint32_t e = RealToPhysical(ecb);
  const uint16_t socket = ReadBig16(m, e + ecb::kSocket);
  if (std::find(sockets_.begin(), sockets_.end(), socket) == sockets_.end()) {
    // A refused listen is marked finished directly rather than through CompleteEcb, so no service
    // routine runs; the caller learns of it from AL and the completion code.
    m.Write8(e + ecb::kCompletion, kCompletionSocketNotOpen);
    m.Write8(e + ecb::kInUse, 0);
    r.set_al(0xFF);
    return;
  }
  m.Write8(e + ecb::kInUse, kInUseListening);
  posted_.push_back({ecb, socket, spx});
  r.set_al(0);
  // IPX needs no such step, since a packet that found no listener was dropped on arrival.
  if (spx) DeliverPendingSpx();
}

// Closing a socket ends every listen on it and every SPX connection
// through it.
void Network::CloseSocket(uint16_t socket) {
  // The socket goes first, so a service routine run by the cancellations below cannot listen on it
  // again.
  sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
  for (auto it = spx_.begin(); it != spx_.end();) {
    it = it->second.socket == socket ? spx_.erase(it) : std::next(it);
  }
  // The blocks are gathered before any is completed, because service routines may change posted_
  // and upset the loop over it.
  std::vector<RealPtr> cancelled;
  for (auto it = posted_.begin(); it != posted_.end();) {
    if (it->socket == socket) {
      cancelled.push_back(it->ecb);
      it = posted_.erase(it);
    } else {
      ++it;
    }
  }
  for (RealPtr ecb : cancelled) CompleteEcb(ecb, kCompletionCancelled);
}

std::vector<RealPtr> Network::PostedControlBlocks() const {
  std::vector<RealPtr> out;
  for (const Posted& p : posted_) out.push_back(p.ecb);
  return out;
}

std::vector<uint16_t> Network::OpenSockets() const { return sockets_; }

void Network::IpxFunction(Regs& r) {
  Memory& m = machine_->memory();
  // Work already due is done first, so the function acts on the current state.
  Pump();
  const RealPtr es_si = RealMake(r.es, r.si);
  switch (r.bx) {
    case 0x00: {  // open socket: DX high byte first, 0 = pick one
      uint16_t socket = Swap(r.dx);
      if (socket == 0) {
        // Numbers still open are skipped. The counter moves past each number handed out, so a
        // socket just closed is not given out again at once.
        while (std::find(sockets_.begin(), sockets_.end(), next_dynamic_socket_) !=
               sockets_.end()) {
          ++next_dynamic_socket_;
        }
        socket = next_dynamic_socket_++;
      }
      // An already open socket reports FFh even when the table is full. DX changes only on
      // success: socket 4000h is returned as 0040h.
      if (std::find(sockets_.begin(), sockets_.end(), socket) != sockets_.end()) {
        r.set_al(0xFF);
      } else if (sockets_.size() >= kMaxSockets) {
        r.set_al(0xFE);
      } else {
        sockets_.push_back(socket);
        r.dx = Swap(socket);
        r.set_al(0);
      }
      break;
    }
    case 0x01:
      CloseSocket(Swap(r.dx));
      break;
    case 0x02: {  // local target: ES:SI network address, ES:DI immediate address
      const uint32_t a = RealToPhysical(es_si);
      NodeAddress immediate{};
      uint16_t ticks = 0;
      // The node follows the 4-byte network at ES:SI. Without a route, CX and the buffer at ES:DI
      // keep their contents.
      if (ImmediateAddressFor(m.Raw(a), m.Raw(a + 4), immediate, ticks)) {
        m.WriteBlock(PhysicalMake(r.es, r.di), immediate.data(), 6);
        r.cx = ticks;
        r.set_al(0);
      } else {
        r.set_al(0xFA);
      }
      break;
    }
    case 0x03:
      SendPacket(es_si);
      break;
    case 0x04:
      Listen(es_si, false, r);
      break;
    case 0x06: {  // cancel
      // Finds IPX and SPX listens alike. A send is already complete when its call returns, so
      // cancelling it afterwards gives F9h.
      auto it = std::find_if(posted_.begin(), posted_.end(),
                             [&](const Posted& p) { return p.ecb == es_si; });
      if (it == posted_.end()) {
        r.set_al(0xF9);
      } else {
        posted_.erase(it);
        CompleteEcb(es_si, kCompletionCancelled);
        r.set_al(0);
      }
      break;
    }
    case 0x08:
      LetTimePass();  // a program reading the clock is waiting for it
      // The 16-bit marker wraps about once an hour, so programs have to compare differences, not
      // absolute values.
      r.ax = static_cast<uint16_t>(Ticks());
      break;
    case 0x09: {
      const uint32_t a = RealToPhysical(es_si);
      m.WriteBlock(a, description_.network.data(), 4);
      m.WriteBlock(a + 4, description_.node.data(), 6);
      break;
    }
    case 0x0A: {
      ++relinquish_count_;
      LetTimePass();
      // A polling program moves the stepped clock itself: work due in 3 ticks is done by the
      // closing Pump of the third relinquish.
      if (description_.clock == ClockMode::kStepped) {
        ++tick_offset_;
      } else {
        // Nothing else runs on this machine; give the host's processor
        // back for a moment instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      break;
    }
    case 0x10:
      r.set_al(0xFF);
      r.bx = 0x0300;
      r.cx = kConnections;
      // DX is the number of connections still free: with 2 in use, CX is 8 and DX is 6.
      r.dx = static_cast<uint16_t>(kConnections - spx_.size());
      break;
    case 0x11:
      SpxConnect(r);
      break;
    case 0x13:
      SpxDisconnect(r);
      break;
    case 0x14:
      // Drops the connection's entry and nothing else: listens posted on its socket stay, and an
      // unknown number has no effect.
      spx_.erase(r.dx);
      break;
    case 0x15:
      r.set_al(SpxStatus(r.dx, es_si));
      break;
    case 0x16:
      SpxSend(r);
      break;
    case 0x17:
      Listen(es_si, true, r);
      break;
    default:
      break;
  }
  // Finishes work the call made due, including a tick just added by a relinquish, before the
  // program sees the result.
  Pump();
}

}  // namespace pc::netware
