// The library's own description of the driver's tables and packets must
// be the driver's: every field at the same offset with the same width,
// every structure of the same size, the same codes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/tavix/layout.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/tavix_tables.h"

namespace {

namespace tx = pc::tavix;

// The library and the driver each describe the same bytes in their own layout types, and these
// tests hold the two descriptions against each other. The place template turns a field type into
// plain numbers, a table pairs the client's numbers with the driver's under a readable name, and
// one loop compares the pairs. Sizes are paired in a second table, and the codes are compared one
// by one. Only what is listed is checked, so a new field, structure or code needs an entry of its
// own.
struct Place {
  uint16_t offset;
  uint16_t end;
};

// F is a field's type, not a value, so neither an object nor a machine is needed to read its
// position. The braces in the return make an offset that does not fit in 16 bits a compile error.
template <typename F>
constexpr Place place() {
  return {F::kOffset, F::kEnd};
}

// The text only labels a failure; the comparison uses nothing but the two places.
struct LayoutCase {
  std::string field;
  Place client;
  Place driver;
};

// Both sides reach these fields by offset in the same machine memory. If one side moved a field,
// the other would read its neighbour's bytes without any error, so each field is compared on its
// own.
TEST(TavixLayout, ClientFieldsAreTheDriversFields) {
  const LayoutCase cases[] = {
      {"control code", place<DrvControlLayout::Code>(), place<tx::ControlLayout::Code>()},
      {"control header", place<DrvControlLayout::Header>(), place<tx::ControlLayout::Header>()},
      {"header length", place<DrvHeaderLayout::Length>(), place<tx::HeaderLayout::Length>()},
      {"header unit", place<DrvHeaderLayout::Unit>(), place<tx::HeaderLayout::Unit>()},
      {"header command", place<DrvHeaderLayout::Command>(), place<tx::HeaderLayout::Command>()},
      {"header status", place<DrvHeaderLayout::Status>(), place<tx::HeaderLayout::Status>()},
      {"header packet", place<DrvHeaderLayout::Packet>(), place<tx::HeaderLayout::Packet>()},
      {"packet code", place<DrvPacketLayout::Code>(), place<tx::PacketLayout::Code>()},
      {"packet status", place<DrvPacketLayout::Status>(), place<tx::PacketLayout::Status>()},
      {"packet version", place<DrvPacketLayout::Version>(), place<tx::PacketLayout::Version>()},
      {"packet server", place<DrvPacketLayout::Server>(), place<tx::PacketLayout::Server>()},
      {"packet drive", place<DrvPacketLayout::Drive>(), place<tx::PacketLayout::Drive>()},
      {"packet reply", place<DrvPacketLayout::Reply>(), place<tx::PacketLayout::Reply>()},
      {"packet reply length", place<DrvPacketLayout::ReplyLength>(),
       place<tx::PacketLayout::ReplyLength>()},
      {"packet server entry", place<DrvPacketLayout::ServerEntry>(),
       place<tx::PacketLayout::ServerEntry>()},
      {"packet query server", place<DrvPacketLayout::QueryServer>(),
       place<tx::PacketLayout::QueryServer>()},
      {"packet flags", place<DrvPacketLayout::Flags>(), place<tx::PacketLayout::Flags>()},
      {"reply drive", place<ClinkReplyLayout::Drive>(), place<tx::VolumeReplyLayout::Drive>()},
      {"reply id", place<ClinkReplyLayout::Id>(), place<tx::VolumeReplyLayout::Id>()},
      {"reply name", place<ClinkReplyLayout::Name>(), place<tx::VolumeReplyLayout::Name>()},
      {"config unit table", place<ClinkConfigLayout::UnitTable>(),
       place<tx::ConfigLayout::UnitTable>()},
      {"config server table", place<ClinkConfigLayout::ServerTable>(),
       place<tx::ConfigLayout::ServerTable>()},
      {"config servers", place<ClinkConfigLayout::Servers>(), place<tx::ConfigLayout::Servers>()},
      {"config units", place<ClinkConfigLayout::Units>(), place<tx::ConfigLayout::Units>()},
      {"server name", place<ClinkServerLayout::Name>(), place<tx::ServerEntryLayout::Name>()},
      {"server index", place<ClinkServerLayout::Index>(), place<tx::ServerEntryLayout::Index>()},
      {"server drives", place<ClinkServerLayout::Drives>(), place<tx::ServerEntryLayout::Drives>()},
      {"unit server", place<ClinkUnitLayout::Server>(), place<tx::UnitEntryLayout::Server>()},
      {"unit drive", place<ClinkUnitLayout::Drive>(), place<tx::UnitEntryLayout::Drive>()},
      {"unit id", place<ClinkUnitLayout::Id>(), place<tx::UnitEntryLayout::Id>()},
      {"unit name", place<ClinkUnitLayout::Name>(), place<tx::UnitEntryLayout::Name>()},
      {"unit assigned", place<ClinkUnitLayout::Assigned>(), place<tx::UnitEntryLayout::Assigned>()},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(c.client.offset, c.driver.offset) << c.field;
    // With equal offsets, an equal end means an equal width. A word on one side and a double word
    // on the other would pass the line above and fail here.
    EXPECT_EQ(c.client.end, c.driver.end) << c.field;
  }
}

// Sizes matter beyond the fields because the unit and server tables are arrays, where entry n
// starts at n times the size. With 61 bytes to a unit entry, unit 2 starts at 122; a size wrong by
// one byte would leave unit 0 right and shift each one after it.
TEST(TavixLayout, ClientStructuresAreTheDriversSize) {
  struct SizeCase {
    std::string structure;
    uint16_t client;
    uint16_t driver;
  } cases[] = {
      {"control block", DrvControlLayout::kSize, tx::ControlLayout::kRequestSize},
      {"probe", DrvControlLayout::kProbeSize, tx::ControlLayout::kProbeSize},
      {"request header", DrvHeaderLayout::kSize, tx::HeaderLayout::kSize},
      {"packet", DrvPacketLayout::kSize, tx::PacketLayout::kSize},
      {"volume reply", ClinkReplyLayout::kSize, tx::VolumeReplyLayout::kSize},
      {"configuration block", ClinkConfigLayout::kSize, tx::ConfigLayout::kSize},
      {"server entry", ClinkServerLayout::kSize, tx::ServerEntryLayout::kSize},
      {"unit entry", ClinkUnitLayout::kSize, tx::UnitEntryLayout::kSize},
  };
  // The control block appears twice in the table, since a probe and a request have sizes of their
  // own.
  for (const SizeCase& c : cases) EXPECT_EQ(c.client, c.driver) << c.structure;
  // The codes both sides put in the control block and the header.
  EXPECT_EQ(DrvControlLayout::kProbe, tx::ControlLayout::kProbe);
  // The constants are compared with each other and not with literal numbers, so this catches a
  // change made on one side only.
  EXPECT_EQ(DrvControlLayout::kRequest, tx::ControlLayout::kRequest);
  EXPECT_EQ(DrvHeaderLayout::kCommand, tx::HeaderLayout::kCommand);
  // The request codes.
  EXPECT_EQ(DRV_QUERY_VOLUME, tx::kQueryVolume);
  // A code that differed here would make the driver take one request for another, or for none it
  // knows.
  EXPECT_EQ(DRV_QUERY_SERVER, tx::kQueryServer);
  EXPECT_EQ(DRV_START, tx::kStart);
  EXPECT_EQ(DRV_GET_CONFIG, tx::kGetConfig);
  EXPECT_EQ(DRV_GET_UNIT_COUNT, tx::kGetUnitCount);
}

}  // namespace
