// The network's sections of the workstation files: problems in a [netware]
// description, and the state that carries attachments, drive mappings,
// the preferred connection and the search vector from one run to the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "netware/nwconnect.h"
#include "netware/nwshell.h"
#include "platform/netware/workstation_sections.h"
#include "platform/workstation.h"
#include "tests/netware/netware_fixture.h"

namespace {

namespace fs = std::filesystem;
using nw_test::NetwareToml;
using nw_test::NumberedServers;

// mkdtemp replaces the X's in place, so it needs the string's writable buffer, and the returned
// text is the name of the directory really created. The caller has to remove it.
std::string TempDir() {
  std::string dir = (fs::temp_directory_path() / "nwstate-XXXXXX").string();
  EXPECT_NE(::mkdtemp(dir.data()), nullptr);
  return dir;
}

TEST(NetwareDescription, ProblemsNameTheLine) {
  struct Case {
    std::string netware;  // the [netware] section and what follows
    std::string problem;
    int line;  // within the netware text, from 1
  };
  const std::string server =
      "[[netware.server]]\nname = \"FS1\"\naddress = \"00000001:000000000010\"\n";
  const Case cases[] = {
      {"[netware]\nspeed = 3\n", "unknown key \"speed\" in [netware]", 2},
      {"[netware]\nshell = 1\n", "shell must be true or false", 2},
      {"[netware]\nlocal_drives = 27\n", "local_drives must be a number from 1 to 26", 2},
      {"[netware]\nclock = \"fast\"\n", "clock must be \"real\" or \"stepped\"", 2},
      {"[netware]\nnode = \"0102\"\n", "node must be 12 hexadecimal digits", 2},
      {"[netware]\n" + server + "address2 = 1\n", "unknown key \"address2\" in a server", 5},
      {"[netware]\n[[netware.server]]\nname = \"FS1\"\naddress = \"1:2\"\n",
       "address must look like", 4},
      {"[netware]\n[[netware.server]]\nname = \"F S\"\naddress = \"00000001:000000000010\"\n",
       "a bindery name cannot hold", 3},
      {"[netware]\n" + server + server, "server FS1 is described twice", 5},
      {"[netware]\ndefault = \"FS1\"\n" + server, "the default server FS1 is not attached", 2},
      {"[netware]\n" + server + "[[netware.server.volume]]\nnumber = 64\nname = \"SYS\"\n",
       "a volume number must be a number from 0 to 63", 6},
      {"[netware]\n" + server + "[[netware.server.volume]]\nname = \"SYS\"\n",
       "a volume needs a number and a name", 5},
      {"[netware]\n" + server + "version = \"three\"\n", "version must look like \"3.11\"", 5},
      {"[netware]\n[[netware.object]]\nname = \"X\"\ntype = 4\n", "described as [[netware.server]]",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.netware);
    pc::BootConfig config;
    const std::string head = "[dos]\nversion = \"6.22\"\n";
    config.description_text = head + c.netware;
    config.base_dir = ".";
    config.use_state = false;
    config.console.headless = true;
    std::string error;
    // A description with a problem yields no workstation; the reason arrives in the error text.
    EXPECT_EQ(pc::Workstation::TryBoot(config, error), nullptr);
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_NE(error.find(":" + std::to_string(c.line + 2) + ":"), std::string::npos) << error;
  }
}

// Three runs share one state file: the first changes the network, the second must find those
// changes, and the third starts after the network's part was taken out. Each run shuts down before
// the file is read or the next run boots.
TEST(NetwareState, AttachmentsMappingsAndSearchDrivesOutliveTheProgram) {
  const std::string dir = TempDir();
  fs::create_directories(fs::path(dir) / "c");
  std::vector<nw_test::Server> servers = NumberedServers(3);
  pc::BootConfig config;
  config.description_text = "[drives]\nC = \"" + dir + "/c\"\n\n" + NetwareToml(servers);
  config.base_dir = dir;
  config.state_path = dir + "/ws.state.toml";
  config.console.headless = true;
  {
    auto ws = pc::Workstation::Boot(config);
    uint16_t c = 0;
    ASSERT_EQ(NwAttachByName("FS3", &c), 0);
    // FS1 holds connection 1 from the start and FS2 is not attached, so FS3 gets the first free
    // connection, 2, and not the number in its name.
    ASSERT_EQ(c, 2);
    // Both handles below are made on the preferred connection, so this has to come first for G: to
    // belong to FS3.
    NwPreferredSet(2);
    ASSERT_EQ(NwDirHandlePerm(0, "SYS:PUBLIC", 'G', nullptr, nullptr), 0);
    ASSERT_EQ(NwDirHandleTemp(0, "SYS:", 'H', nullptr, nullptr), 0);
    // The vector lists drive numbers and ends with FFh: drive 6 is G:.
    const uint8_t vector[] = {6, 0xFF};
    NwSearchVectorSet(vector);
    ws->Shutdown();
  }
  pc::State state;
  // ReadState and ParseDescription return a value only when there is a problem, so an empty result
  // means success.
  ASSERT_FALSE(pc::ReadState(config.state_path, state).has_value());
  pc::Description description;
  ASSERT_FALSE(pc::ParseDescription(config.description_text, "d", dir, description).has_value());
  std::string shown;
  // The listing is built from the parsed description and the state alone, with no workstation
  // running.
  for (const std::string& line : pc::netware::DescribeNetware(description, state))
    shown += line + "\n";
  EXPECT_NE(shown.find("as the last program left them"), std::string::npos) << shown;
  EXPECT_NE(shown.find("connection 2: FS3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("drive G: connection 2 SYS:PUBLIC"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("drive H"), std::string::npos) << "temporary mappings end with the program";
  {
    auto ws = pc::Workstation::Boot(config);
    pc::netware::Network& net = *pc::netware::Network::Of(ws->machine());
    // FS1 and FS3 are attached, so index 1 is connection 2: the list counts from 0, connections
    // from 1.
    ASSERT_EQ(net.Attachments().size(), 2u);
    EXPECT_EQ(net.Attachments()[1].server, "FS3");
    EXPECT_EQ(NwPreferredGet(), 2);
    uint16_t connection = 0;
    EXPECT_EQ(NwDriveInfo(6, &connection, nullptr), NW_DRIVE_PERMANENT);
    EXPECT_EQ(connection, 2);
    // Drive 7 is H:, whose temporary handle was not carried over.
    EXPECT_EQ(NwDriveInfo(7, nullptr, nullptr), NW_DRIVE_FREE);
    EXPECT_EQ(net.search_vector()[0], 6);
    EXPECT_EQ(net.search_vector()[1], 0xFF);
    ws->Shutdown();
  }
  // Forgetting the network's state: the next run attaches as described.
  ASSERT_FALSE(pc::ReadState(config.state_path, state).has_value());
  std::string error;
  // The environment is written back as it was read and only the network's part is dropped. It is
  // dereferenced here, so the state just read must hold one.
  ASSERT_TRUE(pc::WriteState(config.state_path, *state.environment,
                             pc::netware::WithoutNetware(state), error));
  {
    auto ws = pc::Workstation::Boot(config);
    pc::netware::Network& net = *pc::netware::Network::Of(ws->machine());
    ASSERT_EQ(net.Attachments().size(), 1u);
    EXPECT_EQ(net.Attachments()[0].server, "FS1");
    EXPECT_EQ(NwDriveInfo(6, nullptr, nullptr), NW_DRIVE_FREE);
    ws->Shutdown();
  }
  fs::remove_all(dir);
}

}  // namespace
