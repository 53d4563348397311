// The NetWare layer's description of the IPX control block and of the IPX
// and SPX headers must be the one the workstation's IPX reads: every field
// at the same offset, every structure of the same size.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "netware/ipx.h"
#include "platform/netware/network.h"

namespace {

namespace nw = pc::netware;

// Pairs constants from two separate descriptions of the same memory, the client's layout types and
// the platform's offsets, and requires them to be equal. The client side fills in control blocks
// and headers that the platform side reads by offset, so a field moved on one side alone would
// make the two exchange wrong bytes. The label in each row is there to name the field when a
// comparison fails.
struct OffsetCase {
  std::string field;
  uint16_t client;
  uint16_t platform;
};

TEST(IpxLayout, ClientFieldsAreThePlatformsFields) {
  // Most rows compare offsets, but the size rows matter too: a last field that changed width would
  // keep its own offset and show up only in the total. For the fragment list, the start offset and
  // the size of one fragment are both needed, since fragment n lies at kFragments + n * kSize. A
  // field added to either description is covered only once it has a row here.
  const OffsetCase cases[] = {
      {"ECB link", IpxEcbLayout::Link::kOffset, nw::ecb::kLink},
      {"ECB event service", IpxEcbLayout::EventService::kOffset, nw::ecb::kEsr},
      {"ECB in use", IpxEcbLayout::InUse::kOffset, nw::ecb::kInUse},
      {"ECB completion", IpxEcbLayout::Completion::kOffset, nw::ecb::kCompletion},
      {"ECB socket", IpxEcbLayout::Socket::kOffset, nw::ecb::kSocket},
      {"ECB IPX workspace", IpxEcbLayout::IpxWorkspace::kOffset, nw::ecb::kIpxWorkspace},
      {"ECB driver workspace", IpxEcbLayout::DriverWorkspace::kOffset, nw::ecb::kDriverWorkspace},
      {"ECB immediate address", IpxEcbLayout::ImmediateAddress::kOffset,
       nw::ecb::kImmediateAddress},
      {"ECB fragment count", IpxEcbLayout::FragmentCount::kOffset, nw::ecb::kFragmentCount},
      {"ECB fragments", IpxEcbLayout::kFragments, nw::ecb::kFragments},
      {"fragment size", IpxFragmentLayout::kSize, nw::ecb::kFragmentSize},
      {"IPX checksum", IpxHeaderLayout::Checksum::kOffset, nw::ipx_header::kChecksum},
      {"IPX length", IpxHeaderLayout::Length::kOffset, nw::ipx_header::kLength},
      {"IPX transport control", IpxHeaderLayout::TransportControl::kOffset,
       nw::ipx_header::kTransportControl},
      {"IPX packet type", IpxHeaderLayout::PacketType::kOffset, nw::ipx_header::kPacketType},
      {"IPX destination network", IpxHeaderLayout::DestNetwork::kOffset,
       nw::ipx_header::kDestNetwork},
      {"IPX destination node", IpxHeaderLayout::DestNode::kOffset, nw::ipx_header::kDestNode},
      {"IPX destination socket", IpxHeaderLayout::DestSocket::kOffset, nw::ipx_header::kDestSocket},
      {"IPX source network", IpxHeaderLayout::SourceNetwork::kOffset,
       nw::ipx_header::kSourceNetwork},
      {"IPX source node", IpxHeaderLayout::SourceNode::kOffset, nw::ipx_header::kSourceNode},
      {"IPX source socket", IpxHeaderLayout::SourceSocket::kOffset, nw::ipx_header::kSourceSocket},
      {"IPX header size", IpxHeaderLayout::kSize, nw::ipx_header::kSize},
      {"SPX connection control", SpxHeaderLayout::ConnectionControl::kOffset,
       nw::spx_header::kConnectionControl},
      {"SPX datastream type", SpxHeaderLayout::DatastreamType::kOffset,
       nw::spx_header::kDatastreamType},
      {"SPX source connection", SpxHeaderLayout::SourceConnection::kOffset,
       nw::spx_header::kSourceConnection},
      {"SPX destination connection", SpxHeaderLayout::DestConnection::kOffset,
       nw::spx_header::kDestConnection},
      {"SPX sequence", SpxHeaderLayout::Sequence::kOffset, nw::spx_header::kSequence},
      {"SPX acknowledge", SpxHeaderLayout::Acknowledge::kOffset, nw::spx_header::kAcknowledge},
      {"SPX allocation", SpxHeaderLayout::Allocation::kOffset, nw::spx_header::kAllocation},
      {"SPX header size", SpxHeaderLayout::kSize, nw::spx_header::kSize},
      {"SPX status size", SpxStatusLayout::kSize, nw::kSpxStatusSize},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists all the
  // fields that moved, for instance everything behind a widened one.
  for (const OffsetCase& c : cases) EXPECT_EQ(c.client, c.platform) << c.field;
}

}  // namespace
