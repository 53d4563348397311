// The IPX and SPX wrappers and the diagnostic calls built on them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "netware/diag.h"
#include "netware/ipx.h"
#include "netware/nwbytes.h"
#include "platform/dos/conventional.h"
#include "platform/dosmem.h"
#include "tests/netware/netware_fixture.h"

namespace {

using nw_test::NetwareToml;
using nw_test::NumberedServers;
using nw_test::Server;
using nw_test::Station;

// Runs the IPX and SPX wrappers, then the diagnostic calls layered on them, against a test
// workstation configured from text, and checks return codes and what stays allocated. Without IPX
// the wrappers in the table answer 0xF0; with it, IpxInit has to succeed first. A diagnostic
// session goes from DiagBegin through page requests to DiagEnd, and the fixture's net() shows open
// sockets, posted control blocks, ticks and relinquish counts along the way. Boot must run before
// net(), because it creates the station that net() dereferences.
TEST(Ipx, EveryOperationSaysF0hWithoutIpx) {
  for (const char* keys : {"ipx = false\n", "shell = false\nipx = false\n"}) {
    SCOPED_TRACE(keys);
    Station st(NetwareToml(NumberedServers(2), keys));
    EXPECT_EQ(IpxInit(), 0xF0);
    const pc::RealPtr ecb = pc::AllocStatic(64);
    uint8_t buffer[64] = {};
    uint16_t word = 0;
    // The lambdas capture by reference, so they must run while ecb, buffer and word are still in
    // scope. Giving them one signature is what needs the cast on IpxIntervalMarker, which
    // otherwise returns a tick value rather than a code.
    const std::pair<const char*, std::function<int16_t()>> calls[] = {
        {"IpxSocketOpen", [&] { return IpxSocketOpen(0, &word); }},
        {"IpxSocketClose", [&] { return IpxSocketClose(0x4545); }},
        {"IpxLocalTarget", [&] { return IpxLocalTarget(buffer, buffer + 16, &word); }},
        {"IpxPacketSend", [&] { return IpxPacketSend(ecb); }},
        {"IpxPacketListen", [&] { return IpxPacketListen(ecb); }},
        {"IpxIntervalMarker", [&] { return static_cast<int16_t>(IpxIntervalMarker()); }},
        {"IpxInternetAddress", [&] { return IpxInternetAddress(buffer); }},
        {"IpxRelinquish", [&] { return IpxRelinquish(); }},
        {"SpxConnect", [&] { return SpxConnect(0, 0, ecb, &word); }},
        {"SpxDisconnect", [&] { return SpxDisconnect(1, ecb); }},
        {"SpxConnectionStatus", [&] { return SpxConnectionStatus(1, buffer); }},
        {"SpxSequencedSend", [&] { return SpxSequencedSend(1, ecb); }},
        {"SpxSequencedListen", [&] { return SpxSequencedListen(ecb); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), 0xF0) << name;
  }
}

// The entry point is kept per workstation: one that found IPX does not
// lend it to the next.
TEST(Ipx, TheEntryPointBelongsToItsWorkstation) {
  {
    // The inner block destroys this station before the next one is built, so success below cannot
    // come from a workstation that is still running.
    Station st(NetwareToml(NumberedServers(1)));
    ASSERT_EQ(IpxInit(), 0);
    uint16_t socket = 0;
    EXPECT_EQ(IpxSocketOpen(0, &socket), 0);
  }
  Station st(NetwareToml(NumberedServers(1)));
  uint16_t socket = 0;
  EXPECT_EQ(IpxSocketOpen(0, &socket), 0xF0) << "IpxInit not called on this one";
  ASSERT_EQ(IpxInit(), 0);
  EXPECT_EQ(IpxSocketOpen(0, &socket), 0);
  EXPECT_GE(socket, 0x4000);
  // Socket 0 asks for a free number, which comes back in the variable. Passing that number in
  // again requests the same socket while it is open, hence 0xFF.
  uint16_t again = socket;
  EXPECT_EQ(IpxSocketOpen(0, &again), 0xFF);
  // Four bytes of network, six of node, two of socket, high byte first: network 1, a node ending
  // in 0x10, socket 0x0451.
  uint8_t address[12] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 4, 0x51};
  uint8_t immediate[6];
  uint16_t ticks = 0;
  EXPECT_EQ(IpxLocalTarget(address, immediate, &ticks), 0);
  EXPECT_EQ(immediate[5], 0x10);
  EXPECT_EQ(ticks, 1);
  const uint16_t t0 = IpxIntervalMarker();
  IpxRelinquish();
  // One relinquish moves the clock on by exactly one tick, which the timeout tests below can rely
  // on to end.
  EXPECT_EQ(IpxIntervalMarker(), t0 + 1);
}

class Diag : public ::testing::Test {
 protected:
  // A failing ASSERT here leaves Boot but not the test that called it.
  void Boot(std::vector<Server> servers, const std::string& keys = "") {
    station_ = std::make_unique<Station>(NetwareToml(servers, keys));
    ASSERT_EQ(IpxInit(), 0);
  }
  // The buffer must hold 12 bytes. DiagConfigRequest can overwrite the socket in the last two, so
  // the tests fill a new address before they start.
  void FsAddress(uint8_t* a) {
    const uint8_t fs1[12] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0x04, 0x51};
    std::memcpy(a, fs1, 12);
  }
  pc::netware::Network& net() { return station_->net(); }
  std::unique_ptr<Station> station_;
};

TEST_F(Diag, ConfigRequestGivesTheSpxSocketAndComponents) {
  std::vector<Server> s = NumberedServers(2);
  s[0].extra = "components = [0, 1, 2, 5, 6]\n";
  Boot(s);
  uint8_t address[12];
  FsAddress(address);
  uint8_t components[54];
  ASSERT_EQ(DiagConfigRequest(address, components), 0);
  // The address is both input and output: on success its socket, at offset 10, becomes the SPX
  // diagnostic socket to connect to.
  EXPECT_EQ(nwbytes::Big16(address + 10), pc::netware::SpxDiagnosticSocket(0));
  // The first byte counts the component numbers that follow it, here 5 in bytes 1 to 5.
  EXPECT_EQ(components[0], 5);
  EXPECT_EQ(std::vector<uint8_t>(components + 1, components + 6),
            std::vector<uint8_t>({0, 1, 2, 5, 6}));
  EXPECT_TRUE(net().OpenSockets().empty()) << "socket 4545h is closed again";
  EXPECT_EQ(net().relinquish_count(), 0u) << "the answer was there at the first poll";
}

TEST_F(Diag, ConfigRequestWithoutAnAnswerGivesUpAfter72Ticks) {
  std::vector<Server> s = NumberedServers(2);
  s[0].extra = "diagnostics = false\n";
  Boot(s);
  uint8_t address[12];
  FsAddress(address);
  uint8_t components[54];
  const uint32_t t0 = net().Ticks();
  EXPECT_NE(DiagConfigRequest(address, components), 0);
  // The wait must pass 72 ticks, so 73 is the earliest accepted end and 79 the latest.
  EXPECT_GT(net().Ticks() - t0, 72u);
  EXPECT_LT(net().Ticks() - t0, 80u);
  EXPECT_EQ(nwbytes::Big16(address + 10), 0x0451) << "the address is left alone";
  uint16_t connection = 0;
  // DiagBegin starts with the same configuration request, so the silent server stops it with 0xFE
  // before there is a connection.
  EXPECT_EQ(DiagBegin(address, components, &connection), 0xFE);
  EXPECT_TRUE(net().OpenSockets().empty());
}

TEST_F(Diag, BeginPostsFourListensInStaticMemoryAndEndReleasesThem) {
  Boot(NumberedServers(3));
  uint8_t address[12];
  FsAddress(address);
  uint8_t components[54];
  uint16_t connection = 0;
  ASSERT_EQ(DiagBegin(address, components, &connection), 0);
  const std::vector<pc::RealPtr> posted = net().PostedControlBlocks();
  ASSERT_EQ(posted.size(), 4u);
  for (pc::RealPtr ecb : posted) {
    const uint16_t seg = pc::RealSegment(ecb);
    EXPECT_GE(seg, pc::dos::kStaticSegment);
    EXPECT_LT(seg, pc::dos::kStaticSegment + pc::dos::kStaticParagraphs) << "in the static area";
  }
  EXPECT_EQ(net().SpxConnectionCount(), 1u);
  uint8_t header[5];
  uint8_t page[502];
  ASSERT_EQ(DiagKnownServers(connection, 2, 0, header, page), 0);
  EXPECT_EQ(nwbytes::Little16(page), 3);
  // The page is a two-byte count followed by entries of 50 bytes, each with its name two bytes in.
  // The third name is at 2 + 2 * 50 + 2 = 104, and ten entries fill the 502 bytes.
  EXPECT_STREQ(reinterpret_cast<const char*>(page + 2 + 50 * 2 + 2), "FS3");
  EXPECT_EQ(net().PostedControlBlocks().size(), 4u) << "the used listen is posted again";
  EXPECT_EQ(DiagEnd(connection), 0);
  EXPECT_EQ(net().SpxConnectionCount(), 0u);
  EXPECT_TRUE(net().PostedControlBlocks().empty());
  EXPECT_TRUE(net().OpenSockets().empty());
  EXPECT_EQ(DiagEnd(connection), 0xFA);
  EXPECT_EQ(DiagSend(connection, header, 1), 0xFA);
}

TEST_F(Diag, BeginWithoutAnSpxAnswerClosesItsSocket) {
  std::vector<Server> s = NumberedServers(2);
  // The configuration request is still answered; the SPX connection is what fails, so DiagBegin
  // has to undo a half-built session.
  s[0].extra = "spx = false\n";
  Boot(s);
  uint8_t address[12];
  FsAddress(address);
  uint8_t components[54];
  uint16_t connection = 0;
  EXPECT_EQ(DiagBegin(address, components, &connection), 0xFC);
  EXPECT_TRUE(net().OpenSockets().empty());
  EXPECT_TRUE(net().PostedControlBlocks().empty());
}

TEST_F(Diag, ReceiveFailsOnAnAbortOrWhenNothingComesInTime) {
  struct Case {
    const char* fault;
    uint32_t min_ticks;
  };
  for (const Case& c : {Case{"silent", 182}, Case{"aborted", 0}}) {
    SCOPED_TRACE(c.fault);
    // Twelve servers need two pages: ten entries on the first, and a second request starting at
    // 10, which is the one set to fail.
    std::vector<Server> s = NumberedServers(12);
    s[0].extra = std::string("failing_page = 1\npage_fault = \"") + c.fault + "\"\n";
    // Boot's make_unique would build the new station before the assignment destroyed the old one;
    // the reset keeps two from existing at once.
    station_.reset();
    Boot(s);
    uint8_t address[12];
    FsAddress(address);
    uint8_t components[54];
    uint16_t connection = 0;
    ASSERT_EQ(DiagBegin(address, components, &connection), 0);
    uint8_t header[5];
    uint8_t page[502];
    ASSERT_EQ(DiagKnownServers(connection, 2, 0, header, page), 0);
    EXPECT_EQ(nwbytes::Little16(page), 10);
    const uint32_t t0 = net().Ticks();
    EXPECT_EQ(DiagKnownServers(connection, 2, 10, header, page), 0xF8);
    // Silence has to be waited out for at least 182 ticks, while an abort may return at once. The
    // upper limit of 190 holds for both.
    EXPECT_GE(net().Ticks() - t0, c.min_ticks);
    EXPECT_LT(net().Ticks() - t0, 190u);
  }
}

TEST_F(Diag, DelayedPagesAreWaitedForByRelinquishing) {
  std::vector<Server> s = NumberedServers(3);
  s[0].extra = "reply_delay = 4\n";
  Boot(s);
  uint8_t address[12];
  FsAddress(address);
  uint8_t components[54];
  uint16_t connection = 0;
  ASSERT_EQ(DiagBegin(address, components, &connection), 0);
  // Counted after DiagBegin, so that its own waiting does not enter into the four relinquishes
  // expected for a reply delayed by four ticks.
  const uint32_t before = net().relinquish_count();
  uint8_t header[5];
  uint8_t page[502];
  ASSERT_EQ(DiagKnownServers(connection, 2, 0, header, page), 0);
  EXPECT_EQ(net().relinquish_count() - before, 4u);
  EXPECT_EQ(nwbytes::Little16(page), 3);
}

}  // namespace
