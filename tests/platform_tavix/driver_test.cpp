// The resident Tavix driver as a program meets it: open the device, probe
// it, and hand it request packets through IOCTL reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dosmem.h"
#include "platform/machine.h"
#include "platform/tavix/tavix.h"
#include "tests/support/test_workstation.h"

namespace {

// Boots an emulated workstation from a small TOML network and drives its resident driver through
// DOS interrupts. Each test lays out one 256-byte block of emulated memory: control bytes at 0,
// request header at 32, packet at 64, reply buffer at 128 and device name at 200. A request goes
// from the control bytes by far pointer to the header, and from there to the packet, where the
// driver leaves status and results. Tests then read the block, or the driver's tables in emulated
// memory, and compare them with the description. The workstation must be booted before the block
// is used.
constexpr char kNetwork[] = R"(
[tavix]
units = 3
configured_servers = 3

[[tavix.server]]
name = "CDSERV1"
drives = [ { volume = "ENCYCLO", id = 0x1234 }, {}, { volume = "BROKEN", id = 0x99, unreadable = true } ]

[[tavix.server]]
name = "SILENT"
index = 2
answers = false
drives = [ { volume = "LOST", id = 7 } ]
)";

class DriverTest : public ::testing::Test {
 protected:
  // Constructs the new workstation before the assignment destroys the old one, so a test that
  // boots a second time calls ws_.reset() first. The block is allocated anew on every boot, so
  // addresses taken before it are stale.
  void Boot(const std::string& toml) {
    pc::tavix::RegisterSections();
    ws_ = std::make_unique<testing_ws::TestWorkstation>(toml);
    block_ = pc::AllocStatic(256);
  }
  void SetUp() override { Boot(kNetwork); }

  pc::Memory& mem() { return pc::Mem(); }
  uint32_t at(uint16_t off) const { return pc::RealToPhysical(block_) + off; }
  // Names the same byte as at(), but as segment and offset, which is the form registers and packet
  // pointers take. at() serves the test's own reads and writes.
  pc::RealPtr far(uint16_t off) const {
    return pc::RealMake(pc::RealSegment(block_),
                        static_cast<uint16_t>(pc::RealOffset(block_) + off));
  }

  // int 21h 3Dh; the handle, or -(error).
  int Open(const std::string& name) {
    mem().WriteString(at(200), name);
    pc::Regs r;
    // AH 3Dh opens a file or device; AL 40h asks for read access and lets others share it. A
    // failed open returns its error in AX, so "file not found" comes back as -2.
    r.ax = 0x3D40;
    r.ds = pc::RealSegment(far(200));
    r.dx = pc::RealOffset(far(200));
    pc::Int86(0x21, r);
    return r.carry ? -static_cast<int>(r.ax) : static_cast<int>(r.ax);
  }
  // int 21h 4402h of count bytes at the block's start: AX, carry.
  pc::Regs Ioctl(int handle, uint16_t count) {
    pc::Regs r;
    r.ax = 0x4402;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.ds = pc::RealSegment(far(0));
    r.dx = pc::RealOffset(far(0));
    pc::Int86(0x21, r);
    return r;
  }
  // Sends the packet at block offset 64 (header at 32, control at 0).
  pc::Regs Send(int handle) {
    // The header is 17 bytes long: its last field is the four-byte packet pointer at 13, and 13 +
    // 4 = 17. Header and control bytes are rewritten on each call, so a test fills in just the
    // packet beforehand.
    mem().Write8(at(32), 17);
    mem().Write8(at(33), 0);
    mem().Write8(at(34), 0xC8);
    mem().Write32(at(32 + 13), far(64));
    mem().Write8(at(0), 0xFE);
    mem().Write32(at(1), far(32));
    // Five bytes are the 0xFE marker plus the four-byte far pointer to the header.
    return Ioctl(handle, 5);
  }
  uint16_t Packet16(uint16_t off) { return mem().Read16(at(static_cast<uint16_t>(64 + off))); }
  void SetPacket16(uint16_t off, uint16_t v) {
    mem().Write16(at(static_cast<uint16_t>(64 + off)), v);
  }

  // Dereferences the lookup result, so it may be used only while a driver is loaded. Tests that
  // expect none call DriverOf themselves and compare with nullptr.
  pc::tavix::Driver& driver() { return *pc::tavix::DriverOf(ws_->workstation().machine()); }

  std::unique_ptr<testing_ws::TestWorkstation> ws_;
  pc::RealPtr block_ = 0;
};

TEST_F(DriverTest, ProbeOfFourBytesStartingWithZeroSucceeds) {
  const int h = Open("TAVIXROM");
  ASSERT_GE(h, 0);
  mem().Write8(at(0), 0x00);
  pc::Regs r = Ioctl(h, 4);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 4);
  // Anything else is not a call the driver knows.
  mem().Write8(at(0), 0x01);
  r = Ioctl(h, 4);
  EXPECT_TRUE(r.carry);
  // Puts the accepted first byte back, so that the length of 3 is the sole reason for the refusal.
  mem().Write8(at(0), 0x00);
  r = Ioctl(h, 3);
  EXPECT_TRUE(r.carry);
}

TEST_F(DriverTest, DeviceIsReachedWithADriveAndAnyCase) {
  EXPECT_GE(Open("c:\\tavixrom"), 0);
  EXPECT_EQ(Open("QVXHSDVR"), -2);
}

TEST_F(DriverTest, DeviceHeaderCarriesTheNameAtOffsetTen) {
  const pc::RealPtr header = driver().device_header();
  ASSERT_NE(header, 0u);
  EXPECT_EQ(header, ws_->workstation().dos().DeviceHeader("TAVIXROM"));
  std::string name(8, '\0');
  // Read as a block of exactly eight bytes, because the name fills its field and leaves no room
  // for a terminator.
  mem().ReadBlock(pc::RealToPhysical(header) + 10, name.data(), 8);
  EXPECT_EQ(name, "TAVIXROM");
}

TEST_F(DriverTest, ConfigurationBlockAndTablesLiveInConventionalMemory) {
  const int h = Open("TAVIXROM");
  SetPacket16(0, 0xC4);
  // A status preset to a nonzero value proves that the driver wrote the zero checked below.
  SetPacket16(2, 0x5555);
  Send(h);
  EXPECT_EQ(Packet16(2), 0);
  const pc::RealPtr config = mem().Read32(at(64 + 10));
  EXPECT_EQ(config, driver().config_block());
  const uint32_t c = pc::RealToPhysical(config);
  // 0xA0000 is 640 KB, the end of conventional memory, so a real-mode program can reach the block
  // and follow its pointers.
  EXPECT_LT(c, 0xA0000u);
  EXPECT_EQ(mem().Read32(c + 0), driver().unit_table());
  EXPECT_EQ(mem().Read32(c + 4), driver().server_table());
  EXPECT_EQ(mem().Read16(c + 8), 3);
  EXPECT_EQ(mem().Read16(c + 10), 3);

  SetPacket16(0, 0xC5);
  SetPacket16(14, 0);
  Send(h);
  EXPECT_EQ(Packet16(2), 0);
  EXPECT_EQ(Packet16(14), 3);

  // Units start unassigned with no disc; servers start absent.
  for (uint32_t u = 0; u < 3; ++u) {
    // Unit entries are 61 bytes apart, so unit 2 starts 122 bytes into the table. The server word
    // is at 0, the drive word at 2, the disc ID at 4 and the name at 8.
    const uint32_t unit = pc::RealToPhysical(driver().unit_table()) + u * 61;
    EXPECT_EQ(mem().Read16(unit + 0), 0xFFFF) << "unit " << u;
    EXPECT_EQ(mem().Read32(unit + 4), 0xFFFFFFFFu) << "unit " << u;
    EXPECT_EQ(mem().Read8(unit + 8), 0) << "unit " << u;
  }
  for (uint32_t s = 0; s < 3; ++s) {
    // A server entry takes 21 bytes: a 17-byte name, the index word at 17 and the drive count at
    // 19. Index 0xFFFF marks an absent server.
    EXPECT_EQ(mem().Read16(pc::RealToPhysical(driver().server_table()) + s * 21 + 17), 0xFFFF);
  }
}

TEST_F(DriverTest, ServerQueryAnswersWithATableEntryAtOffsetSix) {
  struct Case {
    uint16_t index;
    uint16_t status;
    std::string name;
    uint16_t drives;
  };
  const Case cases[] = {
      {0, 0x0000, "CDSERV1", 3},
      {1, 0x8001, "", 0},  // no server with that index
      {2, 0x8002, "", 0},  // configured but silent
      {3, 0x8001, "", 0},  // beyond the configured servers
  };
  const int h = Open("TAVIXROM");
  for (const Case& c : cases) {
    // Covers the whole 29-byte packet, so a leftover 0xEE at offset 6 shows that a failed query
    // wrote no entry there.
    mem().Fill(at(64), 0xEE, 29);
    SetPacket16(0, 0xC0);
    // Offset 23 is both question and answer: the entry starts at 6 and its index field lies 17
    // bytes in. The flags word at 27 follows the entry and must survive.
    SetPacket16(23, c.index);
    SetPacket16(27, 1);
    const pc::Regs r = Send(h);
    EXPECT_FALSE(r.carry) << "server " << c.index;
    EXPECT_EQ(Packet16(2), c.status) << "server " << c.index;
    EXPECT_EQ(Packet16(27), 1) << "server " << c.index;
    if (c.status != 0) {
      EXPECT_EQ(mem().Read8(at(64 + 6)), 0xEE) << "server " << c.index << ": entry untouched";
      continue;
    }
    EXPECT_EQ(mem().ReadString(at(64 + 6), 17), c.name);
    for (uint16_t i = static_cast<uint16_t>(c.name.size()); i < 17; ++i) {
      EXPECT_EQ(mem().Read8(at(static_cast<uint16_t>(64 + 6 + i))), 0) << "name byte " << i;
    }
    EXPECT_EQ(Packet16(23), c.index);
    EXPECT_EQ(Packet16(25), c.drives);
  }
  // The driver records failed queries too, in the order sent, so element 2 is the one to the
  // silent server.
  ASSERT_EQ(driver().requests().size(), 4u);
  EXPECT_EQ(driver().requests()[2].server, 2);
  EXPECT_EQ(driver().requests()[2].flags, 1);
}

TEST_F(DriverTest, VolumeQueryFillsTheReplyBuffer) {
  struct Case {
    uint16_t server;
    uint16_t drive;
    uint16_t status;
    uint32_t id;
    std::string name;
  };
  const Case cases[] = {
      {0, 0, 0x0000, 0x1234, "ENCYCLO"},
      {0, 1, 0x8002, 0, ""},  // no disc
      {0, 2, 0x800C, 0, ""},  // unreadable
      {0, 3, 0x8001, 0, ""},  // no such drive
      {2, 0, 0x8002, 0, ""},  // silent server
      {1, 0, 0x8001, 0, ""},  // no such server
  };
  const int h = Open("TAVIXROM");
  for (const Case& c : cases) {
    // Fills 48 bytes although the reply takes 39, which leaves a guard area behind it. The reply
    // has the ID at 2 and a 33-byte name field from 6 to 38.
    mem().Fill(at(128), 0xEE, 48);
    SetPacket16(0, 0x0C);
    SetPacket16(6, c.server);
    SetPacket16(8, c.drive);
    mem().Write32(at(64 + 10), far(128));
    SetPacket16(14, 39);
    Send(h);
    const std::string what =
        "server " + std::to_string(c.server) + " drive " + std::to_string(c.drive);
    EXPECT_EQ(Packet16(2), c.status) << what;
    if (c.status != 0) {
      EXPECT_EQ(mem().Read8(at(128)), 0xEE) << what << ": reply untouched";
      continue;
    }
    EXPECT_EQ(mem().Read32(at(128 + 2)), c.id) << what;
    EXPECT_EQ(mem().ReadString(at(128 + 6), 33), c.name) << what;
    EXPECT_EQ(mem().Read8(at(128 + 38)), 0) << what;
    EXPECT_EQ(mem().Read8(at(128 + 39)), 0xEE) << what << ": nothing past 39 bytes";
  }
}

TEST_F(DriverTest, ShortReplyLengthIsNotOverrun) {
  const int h = Open("TAVIXROM");
  mem().Fill(at(128), 0xEE, 48);
  SetPacket16(0, 0x0C);
  SetPacket16(6, 0);
  SetPacket16(8, 0);
  mem().Write32(at(64 + 10), far(128));
  // Eight bytes hold the ID at 2 to 5 and the first two letters of ENCYCLO at 6 and 7. The 'N' at
  // 7 is thus the last byte written, and byte 8 must keep its fill. The cut still counts as
  // success.
  SetPacket16(14, 8);
  Send(h);
  EXPECT_EQ(Packet16(2), 0);
  EXPECT_EQ(mem().Read32(at(128 + 2)), 0x1234u);
  EXPECT_EQ(mem().Read8(at(128 + 7)), 'N');
  EXPECT_EQ(mem().Read8(at(128 + 8)), 0xEE);
}

TEST_F(DriverTest, UnknownCodeAndForeignHeaderAreRefused) {
  const int h = Open("TAVIXROM");
  SetPacket16(0, 0x77);
  Send(h);
  EXPECT_EQ(Packet16(2), 0x8003);

  // A header whose command is not C8h is not handed on: the packet keeps
  // its status and the IOCTL read fails.
  SetPacket16(0, 0xC1);
  SetPacket16(2, 0x4242);
  mem().Write8(at(0), 0xFE);
  mem().Write32(at(1), far(32));
  // Only the command byte differs from the header the earlier Send left. Ioctl is called directly
  // because Send would put C8h back.
  mem().Write8(at(34), 0x03);
  const pc::Regs r = Ioctl(h, 5);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(Packet16(2), 0x4242);
}

TEST_F(DriverTest, UnitsReachTheDiscTheProgramsAssign) {
  const uint32_t unit0 = pc::RealToPhysical(driver().unit_table());
  EXPECT_FALSE(driver().UnitDisc(0).has_value());
  // Programs assign a unit by writing server and drive into its table entry, with no request
  // packet. UnitDisc must therefore look at emulated memory on each call.
  mem().Write16(unit0 + 0, 0);
  mem().Write16(unit0 + 2, 0);
  std::optional<pc::tavix::MountedDisc> d = driver().UnitDisc(0);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->server, "CDSERV1");
  EXPECT_EQ(d->volume, "ENCYCLO");
  EXPECT_EQ(d->id, 0x1234u);

  // Another drive, an empty one, a released unit.
  mem().Write16(unit0 + 2, 1);
  EXPECT_FALSE(driver().UnitDisc(0).has_value());
  // Puts a disc into the empty drive the unit already points at, so the unit finds it without
  // being assigned again.
  driver().SetDisc(0, 1, pc::tavix::Disc{"NEWDISC", 0x55, false});
  ASSERT_TRUE(driver().UnitDisc(0).has_value());
  EXPECT_EQ(driver().UnitDisc(0)->volume, "NEWDISC");
  mem().Write16(unit0 + 0, 0xFFFF);
  EXPECT_FALSE(driver().UnitDisc(0).has_value());
}

TEST_F(DriverTest, FaultsOfTheDescription) {
  struct Case {
    const char* faults;
    int open;  // handle >= 0 expected when 1, else the error
    bool probe_ok;
    uint16_t start_status;
    uint16_t config_status;
    uint16_t count_status;
  };
  // Each fault spoils one stage and leaves the others working, except that a missing device or a
  // refused probe ends the case early.
  const Case cases[] = {
      {"[]", 1, true, 0, 0, 0},
      {"[\"not-loaded\"]", -2, false, 0, 0, 0},
      {"[\"refuse-probe\"]", 1, false, 0, 0, 0},
      {"[\"fail-start\"]", 1, true, 0x800C, 0, 0},
      {"[\"reject-config\"]", 1, true, 0, 0x8003, 0},
      {"[\"reject-unit-count\"]", 1, true, 0, 0, 0x8003},
  };
  for (const Case& c : cases) {
    ws_.reset();
    Boot(std::string("[tavix]\nfaults = ") + c.faults + "\n");
    const int h = Open("TAVIXROM");
    if (c.open < 0) {
      EXPECT_EQ(h, c.open) << c.faults;
      EXPECT_EQ(pc::tavix::DriverOf(ws_->workstation().machine()), nullptr) << c.faults;
      continue;
    }
    ASSERT_GE(h, 0) << c.faults;
    mem().Write8(at(0), 0);
    EXPECT_EQ(!Ioctl(h, 4).carry, c.probe_ok) << c.faults;
    if (!c.probe_ok) continue;
    SetPacket16(0, 0xC1);
    Send(h);
    EXPECT_EQ(Packet16(2), c.start_status) << c.faults;
    SetPacket16(0, 0xC4);
    mem().Write32(at(64 + 10), 0x12345678);
    Send(h);
    EXPECT_EQ(Packet16(2), c.config_status) << c.faults;
    // The sentinel pointer must survive exactly when the request is rejected; on success the
    // driver replaces it.
    EXPECT_EQ(mem().Read32(at(64 + 10)) == 0x12345678u, c.config_status != 0) << c.faults;
    SetPacket16(0, 0xC5);
    SetPacket16(14, 0x4321);
    Send(h);
    EXPECT_EQ(Packet16(2), c.count_status) << c.faults;
    // A section without a units key gives 4 units. A rejected count leaves 0x4321 in place.
    EXPECT_EQ(Packet16(14), c.count_status != 0 ? 0x4321 : 4) << c.faults;
  }
}

TEST_F(DriverTest, DeviceNameComesFromTheDescription) {
  ws_.reset();
  Boot("[tavix]\ndevice = \"mydrv\"\n");
  // The configured name replaces the default rather than adding to it, and its lower-case spelling
  // opens in upper case.
  EXPECT_EQ(Open("TAVIXROM"), -2);
  EXPECT_GE(Open("MYDRV"), 0);
}

TEST_F(DriverTest, NoSectionNoDriver) {
  ws_.reset();
  Boot("");
  EXPECT_EQ(pc::tavix::DriverOf(ws_->workstation().machine()), nullptr);
  EXPECT_EQ(Open("TAVIXROM"), -2);
}

}  // namespace
