// The shell of the simulated network as a program meets it through int
// 21h: its tables at the offsets programs rely on, attaching, the bindery,
// directory handles and the drive tables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dosmem.h"
#include "tests/netware/netware_fixture.h"

namespace {

using nw_test::AddressOf;
using nw_test::Dos21;
using nw_test::NetwareToml;
using nw_test::Server;
using nw_test::Station;

// Fetches the address of one of the shell's tables, returned in ES:SI. The tests use 0 for
// directory handles, 1 for drive flags, 2 for the drives' connections, 3 for the connection table
// and 4 for server names.
pc::RealPtr Table(uint8_t which) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>(0xEF00 | which);
  r = Dos21(r);
  EXPECT_EQ(r.al(), 0);
  return pc::RealMake(r.es, r.si);
}

// The result is a copy of DOS memory at this moment. A test that changes something has to call
// this again to see the new contents.
std::vector<uint8_t> Bytes(pc::RealPtr at, size_t n) {
  std::vector<uint8_t> b(n);
  pc::Mem().ReadBlock(pc::RealToPhysical(at), b.data(), n);
  return b;
}

// Turns each pair of digits into one byte, so "0000BEEF" becomes 00 00 BE EF. Empty text gives no
// bytes, and an odd last digit is dropped.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> b;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    b.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return b;
}

// An E2h or E3h request through the transfer buffer; the reply's bytes
// after its length.
uint8_t ShellRequest(uint8_t function, const std::vector<uint8_t>& body, uint16_t room,
                     std::vector<uint8_t>& reply) {
  pc::Memory& m = pc::Mem();
  const pc::RealPtr request = pc::TransferBuffer().address;
  // The answer starts 1000h bytes after the request, so the length word and the body together must
  // stay below that size or they would run into it.
  const pc::RealPtr answer = request + 0x1000;
  // The length word counts the body only, not itself.
  m.Write16(pc::RealToPhysical(request), static_cast<uint16_t>(body.size()));
  m.WriteBlock(pc::RealToPhysical(request) + 2, body.data(), body.size());
  // Covers the length word, the room and four bytes beyond it. A byte the shell leaves alone
  // therefore reads as EEh and cannot pass for an answer.
  m.Fill(pc::RealToPhysical(answer), 0xEE, 2u + room + 4u);
  // Has to follow the fill, which also overwrites this word.
  m.Write16(pc::RealToPhysical(answer), room);
  pc::Regs r;
  r.set_ah(function);
  r.ds = pc::RealSegment(request);
  r.si = pc::RealOffset(request);
  r.es = pc::RealSegment(answer);
  r.di = pc::RealOffset(answer);
  r = Dos21(r);
  // The reply is always as long as the room, whatever length the shell reports and even after an
  // error. Callers must know how many of its bytes count.
  reply = Bytes(answer + 2, room);
  // Nothing is written past the room offered.
  EXPECT_EQ(m.Read8(pc::RealToPhysical(answer) + 2 + room), 0xEE);
  return r.al();
}

// FS1 and FS2 are attached at the start and FS3 is not, which leaves connection 3 free for the
// tests. FS2 sits behind a router and has a version of its own, so its answers can be told from
// those of FS1.
const std::vector<Server> kThree = {
    {"FS1", AddressOf(0), true, {{0, "SYS", ""}}, ""},
    {"FS2", AddressOf(1, true), true, {{0, "SYS", ""}}, "version = \"2.15\"\n"},
    {"FS3", AddressOf(2), false, {{0, "SYS", ""}}, ""},
};

TEST(NetwareShell, ConnectionAndNameTablesAtStart) {
  Station st(NetwareToml(kThree));
  // Both tables have eight entries, of 32 bytes for a connection and 48 for a name, and entry i
  // belongs to connection i + 1.
  const std::vector<uint8_t> table = Bytes(Table(3), 8 * 32);
  const std::vector<uint8_t> names = Bytes(Table(4), 8 * 48);
  struct Expect {
    int entry;
    std::string network, node;
    std::string immediate;
    std::string name;
  };
  const Expect entries[] = {
      {0, "00000001", "000000000010", "000000000010", "FS1"},
      {1, "0000BEEF", "000000000011", "00001B000001", "FS2"},  // through the router
  };
  for (const Expect& e : entries) {
    SCOPED_TRACE(e.name);
    const uint8_t* t = table.data() + e.entry * 32;
    EXPECT_EQ(t[0], 0xFF);
    EXPECT_EQ(t[1], e.entry + 1);
    EXPECT_EQ(std::vector<uint8_t>(t + 2, t + 6), Hex(e.network));
    EXPECT_EQ(std::vector<uint8_t>(t + 6, t + 12), Hex(e.node));
    EXPECT_EQ(t[12], 0x04);
    EXPECT_EQ(t[13], 0x51);
    // The immediate address is where packets are sent first. It equals the node for FS1, but for
    // FS2 it is the router's.
    EXPECT_EQ(std::vector<uint8_t>(t + 16, t + 22), Hex(e.immediate));
    EXPECT_NE(t[23], 0) << "the server's connection number";
    // The name is padded with zeros to the full 48 bytes, so the comparison also catches anything
    // left behind the name.
    std::vector<uint8_t> name(48, 0);
    std::memcpy(name.data(), e.name.data(), e.name.size());
    EXPECT_EQ(std::vector<uint8_t>(names.begin() + e.entry * 48, names.begin() + e.entry * 48 + 48),
              name);
  }
  // Only two servers are attached, so the other six entries must be zero throughout.
  for (int i = 2; i < 8; ++i) {
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + i * 32, table.begin() + i * 32 + 32),
              std::vector<uint8_t>(32, 0))
        << i;
  }
  // The drive tables: local drives (5 by default) flagged 80h.
  const std::vector<uint8_t> flags = Bytes(Table(1), 32);
  for (int d = 0; d < 32; ++d) EXPECT_EQ(flags[static_cast<size_t>(d)], d < 5 ? 0x80 : 0x00) << d;
}

// The program fills a free entry of both tables, then asks the shell to
// attach; whatever the shell refuses leaves no trace in either table.
TEST(NetwareShell, AttachChecksTheEntriesAndFreesRefusedOnes) {
  std::vector<Server> servers = kThree;
  servers.push_back({"SHY", AddressOf(3), false, {}, "refuses_attach = true\n"});
  struct Case {
    const char* what;
    int connection;
    std::string address;  // network and node, hex
    std::string name;
    bool fill;
    uint8_t al;
  };
  // A case that fills nothing relies on what the entry holds already: zeros for connection 3, the
  // live attachment to FS1 for connection 1. "Name table disagrees" pairs the address of FS3 with
  // the name FS2, while a name that differs only in case is accepted.
  const Case cases[] = {
      {"new server", 3, "00000001000000000012", "FS3", true, 0x00},
      {"name in lower case", 3, "00000001000000000012", "fs3", true, 0x00},
      {"server refuses", 3, "00000001000000000013", "SHY", true, 0xF9},
      {"no server there", 3, "00000001000000000099", "FS9", true, 0xFF},
      {"name table disagrees", 3, "00000001000000000012", "FS2", true, 0xFF},
      {"entry never filled", 3, "", "", false, 0xFF},
      {"already attached here", 1, "", "", false, 0xF8},
      {"same server twice", 3, "00000001000000000010", "FS1", true, 0xF8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a fresh station, because a successful attach would leave connection 3 taken
    // for the next one.
    Station st(NetwareToml(servers));
    pc::Memory& m = pc::Mem();
    // Connections count from 1 and entries from 0: connection 3 is 64 bytes into the connection
    // table, and its name is 96 bytes into the name table.
    const uint32_t e = pc::RealToPhysical(Table(3)) + static_cast<uint32_t>(c.connection - 1) * 32;
    const uint32_t n = pc::RealToPhysical(Table(4)) + static_cast<uint32_t>(c.connection - 1) * 48;
    if (c.fill) {
      m.Write8(e, 0xFF);
      m.Write8(e + 1, static_cast<uint8_t>(c.connection));
      const std::vector<uint8_t> address = Hex(c.address);
      // Four bytes of network and six of node, so a case that fills the entry needs exactly 20
      // hexadecimal digits.
      m.WriteBlock(e + 2, address.data(), 10);
      m.Write8(e + 12, 0x04);
      m.Write8(e + 13, 0x51);
      m.WriteString(n, c.name);
    }
    pc::Regs r;
    r.ax = 0xF100;
    r.set_dl(static_cast<uint8_t>(c.connection));
    EXPECT_EQ(Dos21(r).al(), c.al);
    const auto attachments = st.net().Attachments();
    const bool listed = std::any_of(attachments.begin(), attachments.end(),
                                    [&](const auto& a) { return a.connection == c.connection; });
    // Connection 1 stays listed although its request is refused with F8h, since the attachment it
    // already had is not touched.
    EXPECT_EQ(listed, c.al == 0 || c.connection == 1);
    if (c.al == 0) {
      EXPECT_EQ(m.Read8(e), 0xFF);
      // The program left this byte zero; the shell enters the server's connection number when the
      // attach succeeds.
      EXPECT_NE(m.Read8(e + 23), 0);
    } else if (c.connection != 1) {
      std::vector<uint8_t> entry(32), name(48);
      m.ReadBlock(e, entry.data(), 32);
      m.ReadBlock(n, name.data(), 48);
      EXPECT_EQ(entry, std::vector<uint8_t>(32, 0));
      EXPECT_EQ(name, std::vector<uint8_t>(48, 0));
    }
  }
}

TEST(NetwareShell, PreferredDefaultAndTheServerRequestsGoTo) {
  Station st(NetwareToml(kThree, "default = \"FS2\"\nlocal_drives = 3\n"));
  pc::Regs r;
  r.ax = 0xF002;
  EXPECT_EQ(Dos21(r).al(), 2) << "the default server's connection";
  r.ax = 0xF001;
  EXPECT_EQ(Dos21(r).al(), 0) << "no preferred connection at start";
  r.ax = 0xDB00;
  EXPECT_EQ(Dos21(r).al(), 3);
  r.set_ah(0xBA);
  // The segment returned in DX must be that of the command interpreter's environment.
  EXPECT_EQ(Dos21(r).dx, st.ws().workstation().dos().layout().interpreter_environment);

  // Server information: name, version and the numbers high byte first.
  struct Case {
    uint8_t preferred;
    const char* name;
    uint8_t major, minor;
  };
  // With no preferred connection (0), requests go to the default server FS2. Preferred 1 leads to
  // FS1 and 2 to FS2. Connection 7 has no server, so it falls back to the default.
  for (const Case& c : {Case{0, "FS2", 2, 15}, Case{1, "FS1", 3, 11}, Case{2, "FS2", 2, 15},
                        Case{7, "FS2", 2, 15}}) {
    SCOPED_TRACE(c.preferred);
    r.ax = 0xF000;
    r.set_dl(c.preferred);
    Dos21(r);
    std::vector<uint8_t> reply;
    // The first byte of the body selects the function within E3h.
    ASSERT_EQ(ShellRequest(0xE3, {0x11}, 128, reply), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply.data()), c.name);
    EXPECT_EQ(reply[48], c.major);
    EXPECT_EQ(reply[49], c.minor);
    // The high byte comes first, so 250 is stored as 00 FA.
    EXPECT_EQ(reply[50] * 256 + reply[51], 250) << "maximum connections";
  }
}

TEST(NetwareShell, BinderyPropertyRead) {
  std::vector<Server> servers = kThree;
  servers.push_back({"HIDDEN", AddressOf(5), false, {}, "net_address = false\n"});
  Station st(NetwareToml(servers) + "[[netware.object]]\nname = \"PRINTQ\"\ntype = 3\n");
  // Builds the request as function, type with its high byte first, name with its length in front,
  // segment, and property with its length in front. Type 4 and "FS2" begin 3D 00 04 03 'F' 'S'
  // '2'.
  auto request = [](uint16_t type, const std::string& name, uint8_t segment,
                    const std::string& property) {
    std::vector<uint8_t> b = {0x3D, static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type),
                              static_cast<uint8_t>(name.size())};
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(segment);
    b.push_back(static_cast<uint8_t>(property.size()));
    b.insert(b.end(), property.begin(), property.end());
    return b;
  };
  struct Case {
    uint16_t type;
    std::string name;
    uint8_t segment;
    std::string property;
    uint8_t al;
  };
  // The type is part of the key: FS2 exists as type 4, so asking for it as type 3 gives FCh, no
  // such object. FBh means that the object exists without the property, as with PRINTQ and HIDDEN.
  // ECh answers a segment past the last one, and EFh a name of 48 or a property of 16 characters.
  const Case cases[] = {
      {4, "FS2", 1, "NET_ADDRESS", 0x00},        {4, "fs2", 1, "net_address", 0x00},
      {4, "HIDDEN", 1, "NET_ADDRESS", 0xFB},     {4, "NOBODY", 1, "NET_ADDRESS", 0xFC},
      {3, "PRINTQ", 1, "NET_ADDRESS", 0xFB},     {3, "FS2", 1, "NET_ADDRESS", 0xFC},
      {4, "FS2", 2, "NET_ADDRESS", 0xEC},        {4, std::string(48, 'A'), 1, "NET_ADDRESS", 0xEF},
      {4, "FS2", 1, std::string(16, 'P'), 0xEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.property);
    std::vector<uint8_t> reply;
    // The room of 130 holds a segment of 128 bytes and two more, the first of which tells whether
    // further segments follow.
    EXPECT_EQ(ShellRequest(0xE3, request(c.type, c.name, c.segment, c.property), 130, reply), c.al);
    // Both cases that succeed ask for FS2, so one expected value serves them: four bytes of
    // network, six of node, and the 04 51 that also stands in the connection table.
    if (c.al == 0) {
      EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 12),
                Hex("0000BEEF0000000000110451"));
      // The address takes 12 of the segment's 128 bytes, and the remaining 116 must be zero.
      EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 12, reply.begin() + 128),
                std::vector<uint8_t>(116, 0));
      EXPECT_EQ(reply[128], 0) << "more segments";
    }
  }
}

// Directory handles given a drive letter show in all three drive tables and
// in E900h, and the DOS drive shows the volume's host directory.
TEST(NetwareShell, DirectoryHandlesKeepTheDriveTablesInStep) {
  const std::string host = (std::filesystem::temp_directory_path() / "nwshell-vol-XXXXXX").string();
  // mkdtemp writes the final name into the string, so it works on a copy that can be changed.
  std::string dir = host;
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  // Mixed case on the host: the requests below ask for APPS and word, and the shell reports both
  // in capitals.
  std::filesystem::create_directories(std::filesystem::path(dir) / "Apps" / "Word");
  std::vector<Server> servers = {
      {"FS1", AddressOf(0), true, {{0, "SYS", "host = \"" + dir + "\"\n"}, {1, "DATA", ""}}, ""}};
  Station st(NetwareToml(servers));
  pc::Dos& dos = st.ws().workstation().dos();
  // A base of 0 means the path has to name its volume; any other base is a handle that the path is
  // relative to.
  auto dir_request = [](uint8_t sub, uint8_t base, char letter, const std::string& path) {
    std::vector<uint8_t> b = {sub, base, static_cast<uint8_t>(letter),
                              static_cast<uint8_t>(path.size())};
    b.insert(b.end(), path.begin(), path.end());
    return b;
  };
  // The high byte of the result tells the kind of drive and the low byte is its handle. The tests
  // expect 01h for permanent, 02h for temporary, 80h for local and 0000h for a free drive.
  auto drive_state = [](uint8_t drive) {
    pc::Regs r;
    r.ax = 0xE900;
    r.set_dl(drive);
    return Dos21(r).ax;
  };
  std::vector<uint8_t> reply;
  // 12h makes a permanent handle and 13h a temporary one; the new handle is the first byte of the
  // reply. Drive 6 in the checks below is G:.
  ASSERT_EQ(ShellRequest(0xE2, dir_request(0x12, 0, 'G', "SYS:APPS"), 2, reply), 0);
  const uint8_t g = reply[0];
  EXPECT_NE(g, 0);
  EXPECT_EQ(drive_state(6), 0x0100 | g) << "permanent, its handle";
  EXPECT_EQ(Bytes(Table(2), 32)[6], 1) << "connection table";
  EXPECT_EQ(Bytes(Table(0), 32)[6], g);
  ASSERT_NE(dos.drive(6), nullptr);
  EXPECT_EQ(*dos.CurrentDirectory(6), std::vector<std::string>({"APPS"}));

  // Relative to a base handle; then the path of a handle.
  ASSERT_EQ(ShellRequest(0xE2, dir_request(0x13, g, 'h', "word"), 2, reply), 0);
  const uint8_t h = reply[0];
  EXPECT_EQ(drive_state(7), 0x0200 | h) << "temporary";
  ASSERT_EQ(ShellRequest(0xE2, {0x01, h}, 256, reply), 0);
  // The reply starts with the length of the path, and the text after it has no closing zero to
  // rely on.
  EXPECT_EQ(std::string(reply.begin() + 1, reply.begin() + 1 + reply[0]), "SYS:APPS/WORD");
  ASSERT_EQ(ShellRequest(0xE2, {0x15, h}, 28, reply), 0);
  // The volume's name is at offset 10, where the DAh query puts it too.
  EXPECT_STREQ(reinterpret_cast<const char*>(reply.data() + 10), "SYS");

  struct Bad {
    std::vector<uint8_t> body;
    uint8_t al;
  };
  // 98h is an unknown volume and 9Ch a bad path, which includes "APPS" with neither a volume nor a
  // base. 77 stands for a handle that was not given out, and it gives 9Bh whether used as a base,
  // freed or asked for its path.
  for (const Bad& b :
       {Bad{dir_request(0x12, 0, 'I', "SYS:NOWHERE"), 0x9C},
        Bad{dir_request(0x12, 0, 'I', "VOL9:"), 0x98}, Bad{dir_request(0x12, 0, 'I', "APPS"), 0x9C},
        Bad{dir_request(0x12, 77, 'I', "APPS"), 0x9B}, Bad{{0x14, 77}, 0x9B},
        Bad{{0x01, 77}, 0x9B}}) {
    EXPECT_EQ(ShellRequest(0xE2, b.body, 2, reply), b.al);
    EXPECT_EQ(drive_state(8), 0x0000) << "drive I stays free";
  }

  // Freeing G's handle empties its entries and removes the DOS drive. H was made relative to that
  // handle but holds a directory of its own, so it survives.
  ASSERT_EQ(ShellRequest(0xE2, {0x14, g}, 0, reply), 0);
  EXPECT_EQ(drive_state(6), 0x0000);
  EXPECT_EQ(Bytes(Table(2), 32)[6], 0);
  EXPECT_EQ(dos.drive(6), nullptr);
  EXPECT_EQ(drive_state(7), 0x0200 | h) << "the other handle stays";
  EXPECT_EQ(drive_state(2), 0x8000) << "a local drive";
  std::filesystem::remove_all(dir);
}

TEST(NetwareShell, VolumeQueries) {
  std::vector<Server> servers = {
      {"FS1",
       AddressOf(0),
       true,
       {{0, "SYS", ""}, {3, "APPS", ""}, {4, "BROKEN", "unreadable = true\n"}},
       ""}};
  Station st(NetwareToml(servers));
  struct Case {
    uint8_t volume;
    uint8_t by_number_al;  // DAh
    uint8_t by_name_al;    // E2h 06h
    const char* name;
  };
  // The two queries differ for volume 1, which does not exist: by number it fails with 98h, while
  // the name query succeeds with an empty name. The unreadable volume 4 fails both ways.
  const Case cases[] = {{0, 0, 0, "SYS"}, {3, 0, 0, "APPS"}, {1, 0x98, 0, ""}, {4, 0xFF, 0xFF, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.volume});
    // Lies beyond the request and answer areas that ShellRequest uses in the same transfer buffer.
    const pc::RealPtr buffer = pc::TransferBuffer().address + 0x2000;
    // Cleared first, so that after a failed query the name at offset 10 reads as empty instead of
    // showing the previous volume's.
    pc::Mem().Fill(pc::RealToPhysical(buffer), 0, 28);
    pc::Regs r;
    r.set_ah(0xDA);
    r.set_dl(c.volume);
    r.es = pc::RealSegment(buffer);
    r.di = pc::RealOffset(buffer);
    EXPECT_EQ(Dos21(r).al(), c.by_number_al);
    const std::vector<uint8_t> info = Bytes(buffer, 28);
    EXPECT_STREQ(reinterpret_cast<const char*>(info.data() + 10), c.name);
    if (c.by_number_al == 0) {
      EXPECT_EQ(info[0] * 256 + info[1], 8) << "sectors per block, high byte first";
    }
    std::vector<uint8_t> reply;
    EXPECT_EQ(ShellRequest(0xE2, {0x06, c.volume}, 18, reply), c.by_name_al);
    if (c.by_name_al == 0) {
      EXPECT_EQ(std::string(reply.begin() + 1, reply.begin() + 1 + reply[0]), c.name);
    }
  }
}

}  // namespace
