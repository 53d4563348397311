// The DOS handle calls, opening the driver and sending it one request.
#include <gtest/gtest.h>

#include <string>

#include "platform/dosmem.h"
#include "platform/machine.h"
#include "tests/cdlib/tavix_fixture.h"
#include "workstn/cdlib/cdr_init.h"
#include "workstn/cdlib/cdrdoreq.h"
#include "workstn/cdlib/dos_io.h"

namespace {

using cdlib_test::TavixFixture;

// The tests climb three layers: the DOS calls to open, close and read by IOCTL, then DrvOpen with
// its probe and unit count, then DrvRequest, which sends one packet through the handle in
// DrvHandle. A request travels as a chain of far addresses, from the control block to the header
// and from the header to the packet. These blocks lie in the simulated machine's memory, so
// results are read back through pc::Mem(), and each Boot brings a new set. DrvSetName must come
// before DrvOpen unless the driver has the default name.
constexpr char kMsopen[] = "\n&&&&&&& The error code returned by msopen is ";

class DriverAccess : public TavixFixture {
 protected:
  void SetUp() override {
    TavixFixture::SetUp();
    // Comes after the base SetUp, which clears the host's variables. A test that needs another
    // configuration calls Boot again.
    Boot();
  }
  // The offset is added to the physical address, so it cannot wrap at the end of a segment.
  uint32_t at(pc::RealPtr p, uint16_t off = 0) { return pc::RealToPhysical(p) + off; }
};

// A failure is the DOS error code with bit 15 set, which makes the result negative: error 2
// becomes 8002h, or -32766. A sign test is therefore enough to tell a handle from an error.
TEST_F(DriverAccess, DosOpenGivesAHandleOrTheErrorWithBitFifteen) {
  struct Case {
    const char* name;
    int16_t result;  // 0: any handle from 5 on
    std::string printed;
  };
  const Case cases[] = {
      {"TAVIXROM", 0, ""},
      {"NOSUCH.FIL", DosFailure(2), std::string(kMsopen) + "8002\n"},
      {"C:\\NODIR\\X.DAT", DosFailure(3), std::string(kMsopen) + "8003\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    const int16_t h = DosOpen(c.name, DOS_READ_DENY_NONE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.name;
    if (c.result == 0) {
      // DOS gives every program handles 0 to 4 for its standard devices, so the first free one is
      // 5.
      EXPECT_GE(h, 5) << c.name;
    } else {
      EXPECT_EQ(h, c.result) << c.name;
      EXPECT_LT(h, 0) << c.name;
    }
  }
  EXPECT_EQ(DosFailure(2), static_cast<int16_t>(0x8002));
}

TEST_F(DriverAccess, DosCloseAndIoctlReadReportDosErrors) {
  ws_->WriteFile("PLAIN.DAT", std::string("data"));
  const int16_t file = DosOpen("PLAIN.DAT", DOS_READ_DENY_NONE);
  const int16_t device = DosOpen("TAVIXROM", DOS_READ_DENY_NONE);
  ASSERT_GE(file, 0);
  ASSERT_GE(device, 0);
  const pc::RealPtr buf = pc::AllocStatic(16);

  // 44h/02h on a disk file is an invalid function: 8001h.
  EXPECT_EQ(DosIoctlRead(file, 0x02, buf, 4), static_cast<int16_t>(0x8001));
  // The buffer is input too: its first byte is the control code for the driver. On success the
  // call returns the byte count, here 4.
  pc::Mem().Write8(at(buf), 0x00);
  EXPECT_EQ(DosIoctlRead(device, 0x02, buf, 4), 4);

  EXPECT_EQ(DosClose(file), 0);
  // The handle is already free, so DOS reports error 6, invalid handle.
  EXPECT_EQ(DosClose(file), DosFailure(6));
  EXPECT_EQ(DosIoctlRead(file, 0x02, buf, 4), static_cast<int16_t>(0x8006));
}

// Without DrvSetName the library looks for QVXHSDVR, so the open succeeds only where the driver
// has that name. The disk file opens without a DOS error and prints nothing, yet DrvOpen still
// turns it down.
TEST_F(DriverAccess, DrvOpenCases) {
  struct Case {
    const char* what;
    std::string toml;
    const char* name;  // for DrvSetName; null: not called
    const char* file;  // a disk file made first
    int16_t result;
    std::string printed;
    uint16_t units;
  };
  const std::string qvx = "[tavix]\ndevice = \"QVXHSDVR\"\nunits = 3\n";
  const Case cases[] = {
      {"named device", cdlib_test::kNetwork, "TAVIXROM", nullptr, 0, "", 4},
      {"default name", qvx, nullptr, nullptr, 0, "", 3},
      {"default name, driver named otherwise", cdlib_test::kNetwork, nullptr, nullptr, 1,
       std::string(kMsopen) + "8002\n", 0},
      {"not loaded", "[tavix]\nfaults = [\"not-loaded\"]\n", "TAVIXROM", nullptr, 1,
       std::string(kMsopen) + "8002\n", 0},
      {"disk file", cdlib_test::kNetwork, "FAKEDRV", "FAKEDRV", 1, "", 0},
      {"probe refused", "[tavix]\nfaults = [\"refuse-probe\"]\n", "TAVIXROM", nullptr, 1, "", 0},
  };
  for (const Case& c : cases) {
    Boot(c.toml);
    if (c.file != nullptr) ws_->WriteFile(c.file, std::string("not a driver"));
    if (c.name != nullptr) DrvSetName(c.name);
    // A value no case expects, so that a 0 afterwards proves DrvOpen stored it on failure as well.
    uint16_t units = 0xEEEE;
    testing::internal::CaptureStdout();
    EXPECT_EQ(DrvOpen(&units), c.result) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
    EXPECT_EQ(units, c.units) << c.what;
  }
}

TEST_F(DriverAccess, SecondDrvOpenLeavesTheFirstHandleOpen) {
  DrvSetName("TAVIXROM");
  uint16_t units = 0;
  ASSERT_EQ(DrvOpen(&units), 0);
  // Saved because the second DrvOpen puts its own handle in DrvHandle.
  const int16_t first = DrvHandle;
  ASSERT_EQ(DrvOpen(&units), 0);
  EXPECT_NE(DrvHandle, first);
  pc::Mem().Write8(at(DrvControlBlock()), 0x00);
  EXPECT_EQ(DosIoctlRead(first, 0x02, DrvControlBlock(), 4), 4);
}

TEST_F(DriverAccess, UnitCountIsWhatThePacketHeldWhenTheRequestFails) {
  Boot("[tavix]\nfaults = [\"reject-unit-count\"]\n");
  DrvSetName("TAVIXROM");
  // Offset 14 is where the driver would put the unit count. With the request rejected, this value
  // stays there and is handed out as the count.
  pc::Mem().Write16(at(DrvInfoPacket(), 14), 0x1234);
  uint16_t units = 0;
  EXPECT_EQ(DrvOpen(&units), 0);
  EXPECT_EQ(units, 0x1234);
  units = 0;
  EXPECT_EQ(DrvGetUnitCount(&units), 0);
  EXPECT_EQ(units, 0x1234);
  // The refusal shows only in the packet's status word; both calls returned 0.
  EXPECT_EQ(pc::Mem().Read16(at(DrvInfoPacket(), 2)), 0x8003);
}

TEST_F(DriverAccess, HeaderControlBlockAndPacketsAreLaidOutByteForByte) {
  DrvSetName("TAVIXROM");
  uint16_t units = 0;
  ASSERT_EQ(DrvOpen(&units), 0);
  pc::Memory& m = pc::Mem();
  // The request header: length 17, unit 0, command C8h.
  EXPECT_EQ(m.Read8(at(DrvHeader(), 0)), 17);
  EXPECT_EQ(m.Read8(at(DrvHeader(), 1)), 0);
  EXPECT_EQ(m.Read8(at(DrvHeader(), 2)), 0xC8);
  // The last request was C5h in the info packet, whose far address the
  // header holds at 13; the control block is FEh and the header's address.
  EXPECT_EQ(m.Read16(at(DrvInfoPacket(), 0)), 0xC5);
  EXPECT_EQ(m.Read32(at(DrvHeader(), 13)), DrvInfoPacket());
  EXPECT_EQ(m.Read8(at(DrvControlBlock(), 0)), 0xFE);
  EXPECT_EQ(m.Read32(at(DrvControlBlock(), 1)), DrvHeader());
  EXPECT_EQ(m.Read16(at(DrvInfoPacket(), 14)), 4);

  EXPECT_EQ(DrvGetConfig(), driver().config_block());
  EXPECT_EQ(m.Read16(at(DrvInfoPacket(), 0)), 0xC4);
  EXPECT_EQ(m.Read32(at(DrvInfoPacket(), 10)), driver().config_block());

  // A request in the other packet: the header now points there.
  m.Write16(at(DrvPacket(), 0), 0xC0);
  // The 21-byte server entry starts at offset 6 of the packet. The index at 6 + 17 = 23 names the
  // server asked about, and the reply puts the name at 6 and the drive count at 6 + 19 = 25.
  m.Write16(at(DrvPacket(), 23), 1);
  EXPECT_EQ(DrvRequest(DrvPacket()), 0);
  EXPECT_EQ(m.Read32(at(DrvHeader(), 13)), DrvPacket());
  EXPECT_EQ(m.ReadString(at(DrvPacket(), 6), 17), "CDSERV2");
  EXPECT_EQ(m.Read16(at(DrvPacket(), 25)), 2);

  // The four blocks do not overlap: header 17, control 5, packets 29.
  struct Block {
    pc::RealPtr at;
    uint32_t size;
  };
  const Block blocks[] = {
      {DrvHeader(), 17}, {DrvControlBlock(), 5}, {DrvPacket(), 29}, {DrvInfoPacket(), 29}};
  for (const Block& a : blocks) {
    for (const Block& b : blocks) {
      if (a.at == b.at) continue;
      // Compared as physical addresses, because different segment and offset pairs can name the
      // same byte.
      const uint32_t a0 = at(a.at);
      const uint32_t b0 = at(b.at);
      EXPECT_TRUE(a0 + a.size <= b0 || b0 + b.size <= a0) << std::hex << a0 << " and " << b0;
    }
  }
}

TEST_F(DriverAccess, RequestTheDriverNeverSawReportsTheOldStatus) {
  ws_->WriteFile("FAKEDRV", std::string("x"));
  // Set by hand, because DrvOpen would refuse a disk file.
  DrvHandle = DosOpen("FAKEDRV", DOS_READ_DENY_NONE);
  ASSERT_GE(DrvHandle, 0);
  pc::Mem().Write16(at(DrvPacket(), 0), 0xC1);
  // DrvRequest returns the packet's status word, which only the driver changes. A request that
  // does not reach it returns whatever stood there before.
  pc::Mem().Write16(at(DrvPacket(), 2), 0x4242);
  EXPECT_EQ(DrvRequest(DrvPacket()), 0x4242);
  EXPECT_TRUE(driver().requests().empty());
}

TEST_F(DriverAccess, EachMachineHasBlocksOfItsOwnAndStartsWithTheDefaultName) {
  DrvSetName("TAVIXROM");
  pc::Mem().Write16(at(DrvPacket(), 2), 0x7777);
  // The new machine also brings back the default name, so the DrvOpen below works without
  // DrvSetName.
  Boot("[tavix]\ndevice = \"QVXHSDVR\"\n");
  EXPECT_EQ(pc::Mem().Read16(at(DrvPacket(), 2)), 0);
  uint16_t units = 0;
  EXPECT_EQ(DrvOpen(&units), 0);
  EXPECT_EQ(units, 4);
}

}  // namespace
