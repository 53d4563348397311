// IPX and SPX of the simulated network through the far entry point, with
// control blocks, headers and buffers built here at the offsets of the
// published layouts: sockets, the interval marker, local targets, the
// diagnostic service's configuration reply and known-server pages, and
// completion in the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dosmem.h"
#include "tests/netware/netware_fixture.h"

namespace {

using nw_test::AddressOf;
using nw_test::NetwareToml;
using nw_test::Server;
using nw_test::Station;

// Drives the simulated network as a DOS program would: control blocks are built in static memory,
// handed to the far entry point through Ipx, and judged by their in-use flag at offset 8 and
// completion code at offset 9. A Station must be alive for this. Sockets, lengths and addresses
// lie high byte first, while fragment counts, pointers and sizes lie low byte first; Swap converts
// a socket for a register. The diagnostic path has a fixed order: a listen, a configuration
// request, the SPX socket taken from its reply, a connection to that socket, then requests for
// pages of known servers.
uint16_t Swap(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

// Asks the multiplex interrupt for the entry point on every call: AL = FFh means present, with the
// address in ES:DI. BX selects the function. The registers come in by value, so a caller sees the
// results only in the returned copy and can use its own set again.
pc::Regs Ipx(uint16_t bx, pc::Regs r = {}) {
  pc::Regs q;
  q.ax = 0x7A00;
  pc::Int86(0x2F, q);
  EXPECT_EQ(q.al(), 0xFF);
  r.bx = bx;
  pc::FarCall(pc::RealMake(q.es, q.di), r);
  return r;
}

std::vector<uint8_t> Bytes(pc::RealPtr at, size_t n) {
  std::vector<uint8_t> b(n);
  pc::Mem().ReadBlock(pc::RealToPhysical(at), b.data(), n);
  return b;
}

uint8_t At(pc::RealPtr p, uint16_t off) { return pc::Mem().Read8(pc::RealToPhysical(p) + off); }
// Reads a word stored high byte first: the bytes 04 56 give 0456h.
uint16_t Big(pc::RealPtr p, uint16_t off) {
  return static_cast<uint16_t>(At(p, off) * 256 + At(p, static_cast<uint16_t>(off + 1)));
}
void PutBig(pc::RealPtr p, uint16_t off, uint16_t v) {
  pc::Mem().Write8(pc::RealToPhysical(p) + off, static_cast<uint8_t>(v >> 8));
  pc::Mem().Write8(pc::RealToPhysical(p) + off + 1u, static_cast<uint8_t>(v));
}
void Put(pc::RealPtr p, uint16_t off, const std::vector<uint8_t>& b) {
  pc::Mem().WriteBlock(pc::RealToPhysical(p) + off, b.data(), b.size());
}

// A control block with two fragments (header, data) in static memory.
struct Block {
  pc::RealPtr ecb, header, data;
};
// The second descriptor ends at 46 + 2 = 48, the size of the block. With no data the fragment
// count is 1 and the second descriptor does not count. Fields not set here stay zero, as static
// memory comes zeroed.
Block MakeBlock(uint16_t socket, uint16_t header_size, uint16_t data_size) {
  Block b{pc::AllocStatic(48), pc::AllocStatic(header_size), pc::AllocStatic(data_size)};
  pc::Memory& m = pc::Mem();
  const uint32_t e = pc::RealToPhysical(b.ecb);
  PutBig(b.ecb, 10, socket);
  m.Write16(e + 34, data_size == 0 ? 1 : 2);
  m.Write32(e + 36, b.header);
  m.Write16(e + 40, header_size);
  m.Write32(e + 42, b.data);
  m.Write16(e + 46, data_size);
  return b;
}

// Socket 0 asks for a free one, so the result must be taken from DX. The register holds the bytes
// swapped: 0451h travels as 5104h.
uint16_t Open(uint16_t socket) {
  pc::Regs r;
  r.dx = Swap(socket);
  r = Ipx(0x00, r);
  EXPECT_EQ(r.al(), 0);
  return Swap(r.dx);
}

// ES:SI also carries the plain buffers of the address and status calls, not just control blocks.
pc::Regs WithEcb(pc::RealPtr ecb, pc::Regs r = {}) {
  r.es = pc::RealSegment(ecb);
  r.si = pc::RealOffset(ecb);
  return r;
}

// The node numbers of the servers start at 10h for FS1, so 11h and 12h are the next two.
const std::vector<uint8_t> kNodeFs1 = {0, 0, 0, 0, 0, 0x10};
const std::vector<uint8_t> kOwnNetwork = {0, 0, 0, 1};

// Posts a listen for the configuration reply on socket 4545h and sends the
// request to FS1.
struct ConfigExchange {
  Block listen, send;
};
// The listen has to be posted before the send, because an answer without delay arrives before the
// send returns. The send completes with code 0 even when nobody takes the packet; only the listen
// shows whether an answer came. The immediate address is a parameter so that a test can misdirect
// the packet while the header still names FS1.
ConfigExchange SendConfigRequest(const std::vector<uint8_t>& immediate) {
  Open(0x4545);
  ConfigExchange x{MakeBlock(0x4545, 30, 58), MakeBlock(0x4545, 30, 1)};
  EXPECT_EQ(Ipx(0x04, WithEcb(x.listen.ecb)).al(), 0);
  EXPECT_EQ(At(x.listen.ecb, 8), 0xFE) << "listening";
  // Header fields: the packet type at 5, then the destination's network at 6, node at 10 and
  // socket at 16.
  Put(x.send.header, 5, {4});
  Put(x.send.header, 6, kOwnNetwork);
  Put(x.send.header, 10, kNodeFs1);
  PutBig(x.send.header, 16, 0x0456);
  Put(x.send.data, 0, {0});
  Put(x.send.ecb, 28, immediate);
  Ipx(0x03, WithEcb(x.send.ecb));
  EXPECT_EQ(At(x.send.ecb, 8), 0) << "a send is done when the call returns";
  EXPECT_EQ(At(x.send.ecb, 9), 0);
  return x;
}

// The extra lines are description text and change the first server only, which is the one that
// SendConfigRequest addresses.
std::vector<Server> DiagServers(const std::string& fs1_extra) {
  std::vector<Server> s = nw_test::NumberedServers(3);
  s[0].extra = fs1_extra;
  return s;
}

TEST(NetwareIpx, IntervalMarkerStepsWithTheClockAndIdleRelinquishes) {
  Station st(NetwareToml(DiagServers("")));
  const uint16_t t0 = Ipx(0x08).ax;
  st.net().AdvanceClock(5);
  EXPECT_EQ(Ipx(0x08).ax, t0 + 5);
  // Each relinquish moves the clock by one tick, so 5 becomes 7.
  Ipx(0x0A);
  Ipx(0x0A);
  EXPECT_EQ(Ipx(0x08).ax, t0 + 7);
  EXPECT_EQ(st.net().relinquish_count(), 2u);
}

TEST(NetwareIpx, InternetAddressAndLocalTargets) {
  std::vector<Server> servers = DiagServers("");
  servers.push_back({"FAR", AddressOf(9, true), false, {}, ""});
  Station st(NetwareToml(servers, "node = \"02608C0A0B0C\"\nrouter = \"00001B00CAFE\"\n"));
  const pc::RealPtr buf = pc::AllocStatic(32);
  Ipx(0x09, WithEcb(buf));
  EXPECT_EQ(Bytes(buf, 10), std::vector<uint8_t>({0, 0, 0, 1, 0x02, 0x60, 0x8C, 0x0A, 0x0B, 0x0C}));
  struct Case {
    std::vector<uint8_t> address;  // 12 bytes
    uint8_t al;
    std::vector<uint8_t> immediate;
    uint16_t ticks;
  };
  // A target on the own network, written as 1 or as 0, is its own immediate address and takes one
  // tick. Network BEEFh is reached through the router's node in two ticks. No route leads to
  // 7777h, which gives FAh, and the other results are then not looked at.
  const Case cases[] = {
      {{0, 0, 0, 1, 0, 0, 0, 0, 0, 0x11, 4, 0x51}, 0, {0, 0, 0, 0, 0, 0x11}, 1},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 4, 0x51}, 0, {0, 0, 0, 0, 0, 0x12}, 1},
      {{0, 0, 0xBE, 0xEF, 0, 0, 0, 0, 0, 0x19, 4, 0x51}, 0, {0, 0, 0x1B, 0, 0xCA, 0xFE}, 2},
      {{0, 0, 0x77, 0x77, 0, 0, 0, 0, 0, 0x19, 4, 0x51}, 0xFA, {}, 0},
  };
  for (const Case& c : cases) {
    Put(buf, 0, c.address);
    pc::Regs r = WithEcb(buf);
    // The answer goes 16 bytes further on, clear of the 12 bytes of the target address.
    r.di = static_cast<uint16_t>(pc::RealOffset(buf) + 16);
    r = Ipx(0x02, r);
    EXPECT_EQ(r.al(), c.al);
    if (c.al == 0) {
      EXPECT_EQ(Bytes(buf + 16, 6), c.immediate);
      EXPECT_EQ(r.cx, c.ticks) << "transport time";
    }
  }
}

TEST(NetwareIpx, SocketsOpenOnceAndDynamicOnesAreHandedOut) {
  Station st(NetwareToml(DiagServers("")));
  const uint16_t a = Open(0);
  const uint16_t b = Open(0);
  EXPECT_NE(a, b);
  EXPECT_GE(a, 0x4000);
  EXPECT_EQ(Open(0x4545), 0x4545);
  // One register set serves all three calls, since Ipx leaves the caller's DX alone.
  pc::Regs r;
  r.dx = Swap(0x4545);
  EXPECT_EQ(Ipx(0x00, r).al(), 0xFF) << "already open";
  Ipx(0x01, r);
  EXPECT_EQ(Ipx(0x00, r).al(), 0) << "open again after closing";
}

TEST(NetwareIpx, ConfigurationReplyLayout) {
  Station st(NetwareToml(DiagServers("components = [0, 1, 2, 6]\n")));
  const ConfigExchange x = SendConfigRequest(kNodeFs1);
  ASSERT_EQ(At(x.listen.ecb, 8), 0) << "the reply is there before the program polls";
  EXPECT_EQ(At(x.listen.ecb, 9), 0);
  EXPECT_EQ(Bytes(x.listen.ecb + 28, 6), kNodeFs1) << "immediate address of the sender";
  const pc::RealPtr h = x.listen.header;
  // The length covers header and data, 88 bytes, which fills both fragments of the listen.
  EXPECT_EQ(Big(h, 2), 30 + 58) << "length";
  EXPECT_EQ(At(h, 5), 4) << "packet type";
  EXPECT_EQ(Bytes(h + 22, 6), kNodeFs1);
  EXPECT_EQ(Big(h, 28), 0x0456);
  EXPECT_EQ(Big(h, 16), 0x4545);
  const pc::RealPtr d = x.listen.data;
  // The server picks this socket itself, so a program has to read it here before it can connect.
  const uint16_t spx_socket = Big(d, 2);
  EXPECT_NE(spx_socket, 0x0451);
  EXPECT_NE(spx_socket, 0);
  EXPECT_EQ(Bytes(d + 4, 5), std::vector<uint8_t>({4, 0, 1, 2, 6}))
      << "count, then the component IDs";
  // The fields end at offset 9, and the remaining 58 - 9 = 49 bytes must be zero.
  EXPECT_EQ(Bytes(d + 9, 49), std::vector<uint8_t>(49, 0));
}

TEST(NetwareIpx, PacketsWithTheWrongImmediateAddressGoNowhere) {
  Station st(NetwareToml(DiagServers("")));
  // The header is right, but no station has this node as its immediate address.
  const ConfigExchange x = SendConfigRequest({0, 0, 0x1B, 0, 0, 1});
  EXPECT_EQ(At(x.listen.ecb, 8), 0xFE);
  st.net().AdvanceClock(100);
  EXPECT_EQ(At(x.listen.ecb, 8), 0xFE) << "no answer ever comes";
  pc::Regs r;
  r.dx = Swap(0x4545);
  // Closing a socket completes the listens still posted on it with code FCh, so that no control
  // block stays behind in the network's hands.
  Ipx(0x01, r);
  EXPECT_EQ(At(x.listen.ecb, 8), 0) << "closing the socket ends the listen";
  EXPECT_EQ(At(x.listen.ecb, 9), 0xFC);
  EXPECT_TRUE(st.net().PostedControlBlocks().empty());
}

TEST(NetwareIpx, DelayedRepliesCompleteInTheBackground) {
  Station st(NetwareToml(DiagServers("reply_delay = 3\n")));
  const ConfigExchange x = SendConfigRequest(kNodeFs1);
  // The send is already complete here; the delay holds back only the reply.
  EXPECT_EQ(At(x.listen.ecb, 8), 0xFE);
  Ipx(0x0A);
  Ipx(0x0A);
  EXPECT_EQ(At(x.listen.ecb, 8), 0xFE) << "two ticks later";
  Ipx(0x0A);
  EXPECT_EQ(At(x.listen.ecb, 8), 0) << "three ticks later";
  EXPECT_EQ(At(x.listen.ecb, 9), 0);
}

TEST(NetwareIpx, SilentServersDoNotAnswer) {
  Station st(NetwareToml(DiagServers("diagnostics = false\n")));
  const ConfigExchange x = SendConfigRequest(kNodeFs1);
  // Far more ticks than the delay of 3 used above, so a late answer would show.
  st.net().AdvanceClock(1000);
  EXPECT_EQ(At(x.listen.ecb, 8), 0xFE);
}

// The SPX side: connecting to the socket of the configuration reply,
// status, the known-server pages and disconnecting.
class NetwareSpx : public ::testing::Test {
 protected:
  // The old station is destroyed before the new one is made, so that two never exist at once;
  // FailingPages boots twice. The print queue's table follows the servers in the description and
  // comes last in the known-server list. Four listens are posted before any connection exists,
  // each with room for a full page: 7 + 10 * 50 = 507 of 534 bytes.
  void Boot(int servers, const std::string& fs1_extra) {
    std::vector<Server> s = nw_test::NumberedServers(servers);
    s[0].extra = fs1_extra;
    station_.reset();
    station_ =
        std::make_unique<Station>(NetwareToml(s) + "[[netware.object]]\nname = \"PQ\"\ntype = 3\n");
    const ConfigExchange x = SendConfigRequest(kNodeFs1);
    spx_socket_ = Big(x.listen.data, 2);
    socket_ = Open(0);
    for (Block& l : listens_) {
      l = MakeBlock(socket_, 42, 534);
      Ipx(0x17, WithEcb(l.ecb));
    }
  }
  // 0 and the connection, or the connect ECB's completion code.
  uint8_t Connect(uint16_t to_socket, uint16_t& id) {
    Block c = MakeBlock(socket_, 42, 0);
    Put(c.header, 5, {5});
    Put(c.header, 6, kOwnNetwork);
    Put(c.header, 10, kNodeFs1);
    PutBig(c.header, 16, to_socket);
    Put(c.ecb, 28, kNodeFs1);
    // AL = 0 says only that the request was taken. Whether the connection stands is in the
    // completion code, so the ID from DX counts only when that is 0.
    const pc::Regs r = Ipx(0x11, WithEcb(c.ecb));
    EXPECT_EQ(r.al(), 0);
    EXPECT_EQ(At(c.ecb, 8), 0) << "connecting is done when the call returns";
    id = r.dx;
    return At(c.ecb, 9);
  }
  // The header stays empty apart from what the network fills in: the connection ID in DX says
  // where the packet goes.
  void Send(uint16_t id, const std::vector<uint8_t>& data) {
    Block s = MakeBlock(socket_, 42, static_cast<uint16_t>(data.size()));
    Put(s.data, 0, data);
    pc::Regs r = WithEcb(s.ecb);
    r.dx = id;
    Ipx(0x16, r);
    EXPECT_EQ(At(s.ecb, 8), 0);
    EXPECT_EQ(At(s.ecb, 9), 0);
  }
  // The listen that got a packet for the connection, or null.
  const Block* Received(uint16_t id) {
    // A finished listen keeps matching until it is posted again, so callers must repost it before
    // the next request or they would get the old packet. The connection ID at offset 34 is
    // compared in the byte order DX uses.
    for (const Block& l : listens_) {
      if (At(l.ecb, 8) == 0 && pc::Mem().Read16(pc::RealToPhysical(l.header) + 34) == id) return &l;
    }
    return nullptr;
  }
  std::unique_ptr<Station> station_;
  uint16_t spx_socket_ = 0;
  uint16_t socket_ = 0;
  Block listens_[4] = {};
};

TEST_F(NetwareSpx, ConnectOnlyToTheDiagnosticSocket) {
  Boot(3, "");
  uint16_t id = 0;
  // Not even the socket that takes configuration requests, 0456h, accepts a connection; both
  // refusals give EDh.
  EXPECT_EQ(Connect(0x0451, id), 0xED);
  EXPECT_EQ(Connect(0x0456, id), 0xED);
  EXPECT_EQ(Connect(spx_socket_, id), 0);
  const pc::RealPtr status = pc::AllocStatic(44);
  pc::Regs r = WithEcb(status);
  r.dx = id;
  EXPECT_EQ(Ipx(0x15, r).al(), 0);
  EXPECT_EQ(pc::Mem().Read16(pc::RealToPhysical(status) + 2), id)
      << "local connection ID as DX holds it";
  EXPECT_EQ(Big(status, 16), socket_) << "local socket";
  EXPECT_EQ(Bytes(status + 24, 4), kOwnNetwork);
  EXPECT_EQ(Bytes(status + 28, 6), kNodeFs1);
  EXPECT_EQ(Big(status, 34), spx_socket_);

  const Block d = MakeBlock(socket_, 42, 0);
  r = WithEcb(d.ecb);
  r.dx = id;
  Ipx(0x13, r);
  EXPECT_EQ(At(d.ecb, 8), 0);
  EXPECT_EQ(At(d.ecb, 9), 0);
  // The same status call that worked before now fails with EEh, which shows that the ID is no
  // longer known.
  r = WithEcb(status);
  r.dx = id;
  EXPECT_EQ(Ipx(0x15, r).al(), 0xEE) << "gone after the disconnect";
}

TEST_F(NetwareSpx, SpxRefusedByTheServer) {
  Boot(2, "spx = false\n");
  uint16_t id = 0;
  // The refusal has the same code as a wrong socket, though the socket is the one from the reply.
  EXPECT_EQ(Connect(spx_socket_, id), 0xED);
}

TEST_F(NetwareSpx, KnownServerPagesTenEntriesEach) {
  Boot(23, "components = [0, 1, 2, 6]\n");
  uint16_t id = 0;
  ASSERT_EQ(Connect(spx_socket_, id), 0);
  struct Case {
    uint16_t start;
    uint16_t count;
    const char* first;
    uint16_t first_type;
  };
  // 23 servers, then the object PQ of type 3.
  const Case cases[] = {
      {0, 10, "FS1", 4}, {10, 10, "FS11", 4}, {20, 4, "FS21", 4}, {23, 1, "PQ", 3}, {24, 0, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // The first byte is a position in the component list, counted from 0: 3 selects the entry 6.
    // Then come the request type 4 and the first entry wanted, low byte first.
    Send(id, {3, 4, static_cast<uint8_t>(c.start), static_cast<uint8_t>(c.start >> 8)});
    const Block* got = Received(id);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(At(got->ecb, 9), 0);
    EXPECT_EQ(At(got->data, 0), 0) << "reply status";
    EXPECT_EQ(At(got->data, 5) | (At(got->data, 6) << 8), c.count) << "entry count, low byte first";
    // An entry takes 50 bytes, 2 for the type and 48 for the name, after 7 bytes of reply fields:
    // a full page makes 42 + 7 + 500 = 549, an empty one 49.
    EXPECT_EQ(Big(got->header, 2), 42 + 7 + 50 * c.count);
    if (c.count > 0) {
      EXPECT_EQ(Big(got->data, 7), c.first_type) << "object type, high byte first";
      EXPECT_EQ(pc::Mem().ReadString(pc::RealToPhysical(got->data) + 9, 48), c.first);
    }
    if (c.start == 20) {
      // The fourth entry starts at 7 + 3 * 50 = 157.
      EXPECT_EQ(Big(got->data, 7 + 3 * 50), 3) << "the last entry is the object PQ";
      EXPECT_EQ(pc::Mem().ReadString(pc::RealToPhysical(got->data) + 7 + 3 * 50 + 2, 48), "PQ");
    }
    Ipx(0x17, WithEcb(got->ecb));
  }
}

TEST_F(NetwareSpx, WrongComponentOrRequestTypeGetsAnErrorAndNoEntries) {
  Boot(3, "components = [0, 1, 2, 6]\n");
  uint16_t id = 0;
  ASSERT_EQ(Connect(spx_socket_, id), 0);
  // The first two requests name another component with the right type, the third the right
  // component with another type. Each is still answered, with status FFh and a count of 0, so the
  // connection stays usable for the next.
  for (const std::vector<uint8_t>& request :
       {std::vector<uint8_t>{0, 4, 0, 0}, std::vector<uint8_t>{2, 4, 0, 0},
        std::vector<uint8_t>{3, 5, 0, 0}}) {
    Send(id, request);
    const Block* got = Received(id);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(At(got->data, 0), 0xFF);
    EXPECT_EQ(At(got->data, 5), 0);
    Ipx(0x17, WithEcb(got->ecb));
  }
}

TEST_F(NetwareSpx, FailingPages) {
  struct Case {
    const char* fault;
    bool answered;
    uint8_t completion;
  };
  for (const Case& c : {Case{"silent", false, 0}, Case{"aborted", true, 0xED}}) {
    SCOPED_TRACE(c.fault);
    // Pages count from 0, so the failing one is the page that starts at entry 10. With 12 servers
    // and PQ it would have held three entries.
    Boot(12, std::string("failing_page = 1\npage_fault = \"") + c.fault + "\"\n");
    uint16_t id = 0;
    ASSERT_EQ(Connect(spx_socket_, id), 0);
    Send(id, {2, 4, 0, 0});
    const Block* first = Received(id);
    ASSERT_NE(first, nullptr) << "page 0 is fine";
    // Without this the first page would be found again below and pass for an answer to the second
    // request.
    Ipx(0x17, WithEcb(first->ecb));
    Send(id, {2, 4, 10, 0});
    // Gives a late answer time to arrive before silence is taken as the result.
    station_->net().AdvanceClock(500);
    const Block* second = Received(id);
    EXPECT_EQ(second != nullptr, c.answered);
    if (second != nullptr) {
      // An aborted page does finish a listen, but with EDh, so a program must look at the
      // completion code before it reads the data.
      EXPECT_EQ(At(second->ecb, 9), c.completion);
    }
  }
}

}  // namespace
