// The shell wrappers and the composite operations against the simulated
// shell: numbers handed back in the host's order, names cut to the
// shell's limits, attaching by name, connections and drives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netware/nwconnect.h"
#include "netware/nwdos.h"
#include "netware/nwshell.h"
#include "platform/dos/dos.h"
#include "platform/dosmem.h"
#include "tests/netware/netware_fixture.h"

namespace {

using nw_test::AddressOf;
using nw_test::NetwareToml;
using nw_test::Server;
using nw_test::Station;

// Counts the calls of one shell function while passing them on.
struct CountCalls {
  // The hook keeps a pointer to this object, so the counter must stay where it was built and exist
  // for as long as calls of that function are made. It also replaces the station's own handler,
  // which is why it passes the registers on to the network.
  CountCalls(Station& st, uint8_t ah) {
    pc::netware::Network* net = &st.net();
    st.ws().workstation().dos().SetFunction(ah, [this, net](pc::Regs& r) -> uint16_t {
      ++calls;
      return net->ShellFunction(r);
    });
  }
  int calls = 0;
};

// Order matters here: FS1 and FS2 are attached and take connections 1 and 2, so the next new
// attachment gets 3. FS1 has volumes 0 and 2 but no 1, which the tests use as the missing volume.
// SHY fails at the attach call itself and NOADDR already at the address lookup.
const std::vector<Server> kServers = {
    {"FS1", AddressOf(0), true, {{0, "SYS", ""}, {2, "APPS", ""}}, "version = \"2.15\"\n"},
    {"FS2", AddressOf(1, true), true, {{0, "SYS", ""}}, ""},
    {"FS3", AddressOf(2), false, {{0, "SYS", ""}}, ""},
    {"SHY", AddressOf(3), false, {}, "refuses_attach = true\n"},
    {"NOADDR", AddressOf(4), false, {}, "net_address = false\n"},
};

TEST(NwShell, ServerInfoAndVolumeInfoComeBackInHostOrder) {
  Station st(NetwareToml(kServers));
  NwServerInformation info{};
  ASSERT_EQ(NwServerInfo(&info), 0);
  EXPECT_STREQ(info.server_name, "FS1");
  EXPECT_EQ(info.major_version, 2);
  EXPECT_EQ(info.minor_version, 15);
  EXPECT_EQ(info.max_connections, 250);
  EXPECT_EQ(info.max_volumes, 64);
  // Calls now go to connection 2, FS2, whose description gives no version.
  NwPreferredSet(2);
  ASSERT_EQ(NwServerInfo(&info), 0);
  EXPECT_EQ(info.major_version, 3) << "the default major version";

  // The wrapper's numbers against the raw reply, read high byte first.
  NwPreferredSet(1);
  // The reply is fetched by a direct int 21h into the transfer buffer, so the expected numbers
  // don't pass through the wrapper under test.
  const pc::RealPtr raw = pc::TransferBuffer().address + 0x4000;
  pc::Regs r;
  r.set_ah(0xDA);
  r.set_dl(2);
  r.es = pc::RealSegment(raw);
  r.di = pc::RealOffset(raw);
  pc::Int86(0x21, r);
  ASSERT_EQ(r.al(), 0);
  uint8_t b[28];
  pc::Mem().ReadBlock(pc::RealToPhysical(raw), b, 28);
  // Bytes 01h 02h become 0102h, whatever the byte order of the host.
  auto big = [&](int at) { return static_cast<uint16_t>(b[at] * 256 + b[at + 1]); };
  NwVolumeInfo v{};
  ASSERT_EQ(NwVolumeByNumber(2, &v), 0);
  EXPECT_EQ(v.sectors_per_block, big(0));
  EXPECT_EQ(v.total_blocks, big(2));
  EXPECT_EQ(v.free_blocks, big(4));
  EXPECT_EQ(v.total_dir_entries, big(6));
  EXPECT_EQ(v.free_dir_entries, big(8));
  // If the two were equal, a wrapper that swapped them would still pass.
  EXPECT_NE(v.total_blocks, v.free_blocks);
  EXPECT_STREQ(v.volume_name, "APPS");
  // The two calls treat a missing volume differently: by number it is error 98h, while
  // NwVolumeName below succeeds with an empty name.
  EXPECT_EQ(NwVolumeByNumber(1, &v), 0x98);
  char name[17];
  ASSERT_EQ(NwVolumeName(2, name), 0);
  EXPECT_STREQ(name, "APPS");
  ASSERT_EQ(NwVolumeName(1, name), 0);
  EXPECT_STREQ(name, "") << "no volume 1: an empty name";
}

TEST(NwShell, PropertyReadCutsLongNames) {
  const std::string long_name(47, 'L');
  std::vector<Server> servers = kServers;
  servers.push_back({long_name, AddressOf(7), false, {}, ""});
  Station st(NetwareToml(servers));
  struct Case {
    std::string object;
    std::string property;
    int16_t code;
  };
  // Names that are too long are cut, not refused. The 50-character object still finds its
  // 47-character server, but the property becomes "NET_ADDRESS_LON", which doesn't exist. FBh
  // means the object lacks the property, FCh that there is no such object.
  const Case cases[] = {
      {"FS3", "NET_ADDRESS", 0},
      {long_name, "NET_ADDRESS", 0},
      {long_name + "XYZ", "NET_ADDRESS", 0},  // cut to the 47 characters
      {"FS3", "NET_ADDRESS_LONGER", 0xFB},    // cut to 15: no such property
      {"NOADDR", "NET_ADDRESS", 0xFB},
      {"NOBODY", "NET_ADDRESS", 0xFC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object + " " + c.property);
    uint8_t value[128];
    // AAh is there so that the 0 expected below can only come from the call.
    uint8_t more = 0xAA;
    uint8_t flags = 0xAA;
    EXPECT_EQ(NwPropertyRead(4, c.object.c_str(), 1, c.property.c_str(), value, &more, &flags),
              c.code);
    if (c.code == 0) {
      // A NetWare address is 4 bytes of network and 6 of node, so the socket starts at byte 10,
      // high byte first: 0451h, the one file servers listen on.
      EXPECT_EQ(value[10], 0x04);
      EXPECT_EQ(value[11], 0x51);
      EXPECT_EQ(more, 0);
    }
  }
}

TEST(NwShell, GettersAndDosCalls) {
  Station st(NetwareToml(kServers, "local_drives = 4\ndefault = \"FS2\"\n"));
  EXPECT_EQ(NwDefaultGet(), 2);
  // Nothing has been preferred yet, and 0 says so.
  EXPECT_EQ(NwPreferredGet(), 0);
  NwPreferredSet(1);
  EXPECT_EQ(NwPreferredGet(), 1);
  EXPECT_EQ(NwLocalDrives(), 4);
  // Drives count from 0 here and in DosGetCwd below, so 2 is C.
  EXPECT_EQ(NwCurrentDrive(), 2);
  EXPECT_EQ(NwMasterEnvSegment(), st.ws().workstation().dos().layout().interpreter_environment);
  // The major version is in the high byte: 06h and 16h (22) are DOS 6.22.
  EXPECT_EQ(DosVersion(), 0x0616);
  st.ws().WriteFile("TOOLS/README", "x");
  EXPECT_EQ(DosChdir("C:\\TOOLS"), 0);
  char cwd[64];
  EXPECT_EQ(DosGetCwd(2, cwd), 0);
  // The directory comes back without drive letter or leading backslash.
  EXPECT_STREQ(cwd, "TOOLS");
  EXPECT_EQ(DosChdir("C:\\NOWHERE"), 3) << "path not found";
  EXPECT_EQ(DosGetCwd(17, cwd), 15) << "invalid drive";
  // FFh ends the vector, so the 9 behind it is not part of the list.
  const uint8_t vector[] = {5, 7, 0xFF, 9};
  NwSearchVectorSet(vector);
  EXPECT_EQ(st.net().search_vector()[0], 5);
  EXPECT_EQ(st.net().search_vector()[1], 7);
  EXPECT_EQ(st.net().search_vector()[2], 0xFF);
}

TEST(NwShell, WithoutTheShellGettersSayNone) {
  Station st(NetwareToml(kServers, "shell = false\n"));
  EXPECT_EQ(NwDefaultGet(), 0);
  EXPECT_EQ(NwPreferredGet(), 0);
  pc::RealPtr table = 0;
  EXPECT_NE(NwShellTable(NW_CONNECTION_TABLE, &table), 0);
  uint16_t c = 0;
  EXPECT_NE(NwAttachByName("FS3", &c), 0);
  // Starts non-empty, so the check proves that the name is cleared even when there is no shell to
  // ask.
  char name[48] = "x";
  NwServerName(0, name);
  EXPECT_STREQ(name, "");
}

TEST(NwConnect, AttachByName) {
  struct Case {
    const char* what;
    const char* server;
    int attached_first;  // servers attached at start (the first n)
    int16_t code;
    uint16_t connection;  // expected, for 0 and F8h
    int attach_calls;
  };
  // The attach call is made only for a known server with an address, not yet attached, while a
  // connection is free. Each of the other failures is therefore found with 0 attach calls, and
  // only "refused" costs one.
  const Case cases[] = {
      {"new", "FS3", 2, 0, 3, 1},           {"already attached", "FS2", 2, 0xF8, 2, 0},
      {"refused", "SHY", 2, 0xF9, 0, 1},    {"no address", "NOADDR", 2, 0xFB, 0, 0},
      {"unknown", "NOBODY", 2, 0xFC, 0, 0}, {"no free connection", "FS3", 8, 0xFA, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Server> servers = kServers;
    // For 8 this adds X2 to X7, which with FS1 and FS2 fill all eight connections; for 2 it adds
    // nothing.
    for (int i = 2; i < c.attached_first; ++i) {
      servers.push_back({"X" + std::to_string(i), AddressOf(20 + i), true, {}, ""});
    }
    Station st(NetwareToml(servers));
    CountCalls attach(st, 0xF1);
    uint16_t connection = 0;
    EXPECT_EQ(NwAttachByName(c.server, &connection), c.code);
    EXPECT_EQ(attach.calls, c.attach_calls);
    // F8h still reports a usable connection, the one the server already has.
    if (c.code == 0 || c.code == 0xF8) {
      EXPECT_EQ(connection, c.connection);
    }
    if (c.code == 0) {
      char name[48];
      NwServerName(connection, name);
      EXPECT_STREQ(name, c.server);
      EXPECT_EQ(NwSlotInUse(connection), 1);
      uint16_t found = 0;
      EXPECT_EQ(NwFindConnection(c.server, &found), 0);
      EXPECT_EQ(found, connection);
    }
    if (c.code == 0xF9) {
      EXPECT_EQ(NwSlotInUse(3), 0) << "no phantom connection stays";
      uint16_t found = 0;
      // F8h has the opposite sense here: NwFindConnection returns it for a known server that is
      // not attached, NwAttachByName for one that already is.
      EXPECT_EQ(NwFindConnection(c.server, &found), 0xF8);
    }
  }
}

TEST(NwConnect, ServerNamesAndFindConnection) {
  Station st(NetwareToml(kServers, "default = \"FS2\"\n"));
  char name[48];
  NwServerName(0, name);
  EXPECT_STREQ(name, "FS2") << "0 is the default connection";
  NwServerName(1, name);
  EXPECT_STREQ(name, "FS1");
  EXPECT_EQ(NwSlotInUse(2), 1);
  EXPECT_EQ(NwSlotInUse(3), 0);
  uint16_t c = 0;
  EXPECT_EQ(NwFindConnection("FS2", &c), 0);
  EXPECT_EQ(c, 2);
  // A server that exists but isn't attached gives F8h, whereas a name nobody knows gives FCh.
  EXPECT_EQ(NwFindConnection("FS3", &c), 0xF8);
  EXPECT_EQ(NwFindConnection("NOBODY", &c), 0xFC);
}

TEST(NwConnect, DirectoryHandlesAndDriveInfo) {
  Station st(NetwareToml(kServers));
  // Starts at 99 so that the 0 expected for a local drive must have been written by the call.
  uint16_t connection = 99;
  uint8_t handle = 99;
  EXPECT_EQ(NwDriveInfo(2, &connection, &handle), NW_DRIVE_LOCAL);
  EXPECT_EQ(connection, 0);
  // Drive 10 is K, still unmapped; callers may pass null for outputs they don't need.
  EXPECT_EQ(NwDriveInfo(10, nullptr, nullptr), NW_DRIVE_FREE);

  uint8_t perm = 0;
  uint8_t rights = 0;
  // Base handle 0 means that the path names its own volume.
  ASSERT_EQ(NwDirHandlePerm(0, "SYS:PUBLIC/UTIL", 'K', &perm, &rights), 0);
  EXPECT_EQ(rights, 0xFF);
  EXPECT_EQ(NwDriveInfo(10, &connection, &handle), NW_DRIVE_PERMANENT);
  EXPECT_EQ(connection, 1);
  EXPECT_EQ(handle, perm);
  char path[256];
  ASSERT_EQ(NwDirPath(perm, path), 0);
  EXPECT_STREQ(path, "SYS:PUBLIC/UTIL");
  NwVolumeInfo v{};
  ASSERT_EQ(NwVolumeByHandle(perm, &v), 0);
  EXPECT_STREQ(v.volume_name, "SYS");

  uint8_t temp = 0;
  // The path is taken relative to perm, so ".." climbs from PUBLIC/UTIL to PUBLIC, and L is drive
  // 11.
  ASSERT_EQ(NwDirHandleTemp(perm, "..", 'L', &temp, nullptr), 0);
  EXPECT_EQ(NwDriveInfo(11, nullptr, &handle), NW_DRIVE_TEMPORARY);
  ASSERT_EQ(NwDirPath(temp, path), 0);
  EXPECT_STREQ(path, "SYS:PUBLIC");
  EXPECT_EQ(NwDirHandleTemp(0, "NOVOL:X", 'M', nullptr, nullptr), 0x98);

  EXPECT_EQ(NwDirHandleFree(perm), 0);
  // Freeing the handle also frees the drive mapped to it, and its connection reads 0 again.
  EXPECT_EQ(NwDriveInfo(10, &connection, nullptr), NW_DRIVE_FREE);
  EXPECT_EQ(connection, 0);
  // A handle can be freed only once; the second attempt gives 9Bh.
  EXPECT_EQ(NwDirHandleFree(perm), 0x9B);
}

}  // namespace
