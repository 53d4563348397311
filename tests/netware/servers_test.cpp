// File server and volume discovery: FindFileServers on described networks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/db_state.h"
#include "netware/nwconnect.h"
#include "netware/nwshell.h"
#include "netware/servers.h"
#include "platform/dos/dos.h"
#include "platform/program_state.h"
#include "tests/netware/netware_fixture.h"
#include "tests/support/kit_fixture.h"
#include "winkit/window.h"

namespace {

using nw_test::AddressOf;
using nw_test::NetwareToml;
using nw_test::NumberedServers;
using nw_test::Server;
using nw_test::Station;

// Runs FindFileServers on networks described in TOML, each test bending the description with
// refusals, failing pages or delays, then checking the result, the totals and what is left open.
// Find flattens FileServerTable into strings, and only after result 1, since the table is null
// after the failures tested here. The program state is reset around each test because the table
// and the menu mode outlive a single search. Tests that watch shell calls put a hook on the
// station's DOS before the search and pass each call on to the network.
struct Found {
  // Starts as neither 0 nor 1, the two results the tests expect.
  int16_t result = -1;
  uint16_t volumes = 0;
  uint16_t servers = 0;
  // "SERVER: VOL VOL ..." per table entry.
  std::vector<std::string> table;
};

Found Find() {
  Found f;
  f.result = FindFileServers(&f.volumes, &f.servers);
  if (f.result == 1) {
    for (uint16_t i = 0; i < f.servers; ++i) {
      const NwFileServerEntry& e = FileServerTable[i];
      std::string line = std::string(e.server_name) + ":";
      // The names are read from 0 up to volume_count, so a hole left by a missing volume number
      // would show in the line.
      for (uint16_t v = 0; v < e.volume_count; ++v) line += std::string(" ") + e.volume_names[v];
      f.table.push_back(line);
    }
  }
  return f;
}

class FindFileServersTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::ResetProgramState(); }
  void TearDown() override { pc::ResetProgramState(); }
};

// Pages of 10, 10 and 3: the servers with volumes are spread over all
// three pages, the rest refuse the attachment, so every page must have been
// read and kept in order.
TEST_F(FindFileServersTest, TwentyThreeServersInThreePages) {
  std::vector<Server> servers = NumberedServers(23);
  for (int i = 0; i < 23; ++i) {
    // The kept servers sit at the page edges: FS1 and FS10 are the first and last of page one,
    // FS11 opens page two, and FS21 and FS23 are the first and last of page three.
    const bool kept = i == 0 || i == 9 || i == 10 || i == 20 || i == 22;
    if (!kept) {
      servers[static_cast<size_t>(i)].extra = "refuses_attach = true\n";
      servers[static_cast<size_t>(i)].volumes.clear();
    }
  }
  servers[22].volumes = {{0, "SYS", ""}, {1, "LAST", ""}};
  Station st(NetwareToml(servers));
  const Found f = Find();
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.table, std::vector<std::string>(
                         {"FS1: SYS", "FS10: SYS", "FS11: SYS", "FS21: SYS", "FS23: SYS LAST"}));
  // Four servers with one volume each and FS23 with two make 6.
  EXPECT_EQ(f.volumes, 6);
  EXPECT_EQ(f.servers, 5);
  EXPECT_EQ(st.net().Attachments().size(), 5u) << "refused servers leave no connection";
  // The five kept servers hold five connections, so a slot left behind by a refused server would
  // show up among 6 to 8.
  for (uint16_t c = 6; c <= 8; ++c) EXPECT_EQ(NwSlotInUse(c), 0);
}

// Exactly ten: the second page is asked for; a page of fewer than ten ends
// the search. A failing page shows which pages were asked for.
TEST_F(FindFileServersTest, WhichPagesAreAskedFor) {
  struct Case {
    int servers;
    const char* fs1_extra;
    int16_t result;
  };
  // Pages are counted from 0. With 20 servers both pages are full, so page 2 is still asked for
  // and its failure ends the whole search with 0, although 20 entries had been read by then.
  const Case cases[] = {
      {10, "", 1},
      {10, "failing_page = 1\n", 0},  // the empty second page was asked for
      {13, "failing_page = 2\n", 1},  // three entries end it: no third page
      {20, "failing_page = 2\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.servers) + " " + c.fs1_extra);
    std::vector<Server> servers = NumberedServers(c.servers);
    // FS1 is the only server attached at the start, so the page faults are set on it.
    servers[0].extra = c.fs1_extra;
    Station st(NetwareToml(servers));
    const Found f = Find();
    EXPECT_EQ(f.result, c.result);
    if (c.result == 1) {
      // Eight connections: the servers after FS8 find none free.
      EXPECT_EQ(f.servers, 8);
      EXPECT_EQ(f.table.back(), "FS8: SYS");
    } else {
      // Entries from the pages before the failing one must not survive as a partial table.
      EXPECT_EQ(FileServerTable, nullptr);
    }
    EXPECT_EQ(st.net().SpxConnectionCount(), 0u) << "the connection is ended either way";
    EXPECT_TRUE(st.net().OpenSockets().empty());
    EXPECT_TRUE(st.net().PostedControlBlocks().empty());
  }
}

TEST_F(FindFileServersTest, AlreadyAttachedServersAreListedLikeNewOnes) {
  std::vector<Server> servers = NumberedServers(4);
  // FS1 and FS3 hold connections 1 and 2 before the search starts, so the newly attached FS2 and
  // FS4 come after them.
  servers[2].attached = true;  // FS3, attached by the user already
  Station st(NetwareToml(servers));
  const Found f = Find();
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.table, std::vector<std::string>({"FS1: SYS", "FS2: SYS", "FS3: SYS", "FS4: SYS"}));
  EXPECT_EQ(st.net().Attachments().size(), 4u);
  uint16_t c = 0;
  EXPECT_EQ(NwFindConnection("FS3", &c), 0);
  EXPECT_EQ(c, 2) << "its connection is the one it had";
  EXPECT_EQ(NwPreferredGet(), 4) << "preferred is left on the last server handled (FS4)";
}

// Gaps and unreadable volumes leave no gap in the list, in both programs'
// ways of reading the names; volume 32 is beyond what is asked.
TEST_F(FindFileServersTest, VolumeNumbersWithGaps) {
  std::vector<Server> servers = NumberedServers(2);
  servers[1].volumes = {{0, "SYS", ""},
                        {3, "APPS", ""},
                        {5, "BAD", "unreadable = true\n"},
                        {31, "LAST", ""},
                        {32, "BEYOND", ""}};
  // Both ways of reading names must give the same table; only the shell function they use differs.
  for (const int16_t mode : {int16_t{1}, int16_t{0}}) {
    SCOPED_TRACE(mode);
    // This has to be set before Find, as it decides how the volume names are read.
    menu_mode = mode;
    Station st(NetwareToml(servers));
    int by_number = 0;
    int by_name = 0;
    pc::netware::Network* net = &st.net();
    pc::Dos& dos = st.ws().workstation().dos();
    // The hook replaces the DOS function, so it must hand the call to the network itself or the
    // search would get no answer.
    dos.SetFunction(0xDA, [&, net](pc::Regs& r) -> uint16_t {
      ++by_number;
      return net->ShellFunction(r);
    });
    dos.SetFunction(0xE2, [&, net](pc::Regs& r) -> uint16_t {
      ++by_name;
      return net->ShellFunction(r);
    });
    const Found f = Find();
    ASSERT_EQ(f.result, 1);
    EXPECT_EQ(f.table, std::vector<std::string>({"FS1: SYS", "FS2: SYS APPS LAST"}));
    EXPECT_EQ(f.volumes, 4);
    // Volumes 0 to 31 are asked of both servers, 2 x 32 = 64 calls, all through DAh in mode 1 and
    // all through E2h in mode 0.
    EXPECT_EQ(by_number, mode == 1 ? 64 : 0);
    EXPECT_EQ(by_name, mode == 1 ? 0 : 64);
  }
}

TEST_F(FindFileServersTest, ServersWithoutVolumesAndOtherObjectsAreLeftOut) {
  std::vector<Server> servers = NumberedServers(4);
  servers[1].volumes.clear();
  // The list names PQ, which is described only as an object of type 3, and GHOST, which has no
  // description at all. Neither may reach the table, nor may FS2, which has no volumes.
  servers[1].extra = "known = [\"FS1\", \"PQ\", \"FS2\", \"GHOST\", \"FS3\", \"FS4\"]\n";
  // FS1 gets the same list, so both servers know the same names.
  servers[0].extra = servers[1].extra;
  servers[3].extra = "refuses_attach = true\n";
  Station st(NetwareToml(servers) + "[[netware.object]]\nname = \"PQ\"\ntype = 3\n");
  const Found f = Find();
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.table, std::vector<std::string>({"FS1: SYS", "FS3: SYS"}));
  EXPECT_EQ(f.servers, 2);
}

TEST_F(FindFileServersTest, TheFileServerComponentIsFoundWhereverItIs) {
  struct Case {
    const char* components;
    int16_t result;
  };
  // Both lists that succeed contain 6, once at the end and once at the front, so its position must
  // not matter.
  for (const Case& c : {Case{"[0, 1, 2, 5, 6]", 1}, Case{"[6, 0]", 1}, Case{"[0, 1, 2]", 0}}) {
    SCOPED_TRACE(c.components);
    std::vector<Server> servers = NumberedServers(3);
    servers[0].extra = std::string("components = ") + c.components + "\n";
    Station st(NetwareToml(servers));
    EXPECT_EQ(Find().result, c.result);
  }
}

TEST_F(FindFileServersTest, EndsWithNothing) {
  struct Case {
    const char* what;
    std::string keys;
    std::string fs1_extra;
    bool attached;
  };
  // Each row breaks a later step than the one before, roughly in the order of the search: drivers,
  // default server, its address, diagnostics, SPX, pages and finally volumes.
  const Case cases[] = {
      {"IPX absent", "ipx = false\n", "", true},
      {"shell absent", "shell = false\n", "", true},
      {"no default server", "", "", false},
      {"default has no address", "", "net_address = false\n", true},
      {"no configuration answer", "", "diagnostics = false\n", true},
      {"no SPX answer", "", "spx = false\n", true},
      {"first page fails", "", "failing_page = 0\n", true},
      {"page aborted", "", "failing_page = 0\npage_fault = \"aborted\"\n", true},
      {"no volumes anywhere", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Server> servers = NumberedServers(3);
    servers[0].extra = c.fs1_extra;
    servers[0].attached = c.attached;
    // This case changes every server, which the keys for FS1 alone can't express.
    if (std::string(c.what) == "no volumes anywhere") {
      for (Server& s : servers) s.volumes.clear();
    }
    Station st(NetwareToml(servers, c.keys));
    const Found f = Find();
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(FileServerTable, nullptr);
    EXPECT_EQ(winkit::open_count, 0) << "the window is closed";
    // Columns 55 to 79 are 25 characters of the row that showed "Looking For"; they must be blank
    // again.
    EXPECT_EQ(kit_test::CaptureScreen().Text(5, 55, 79), std::string(25, ' '));
    // Sockets and connections are only looked at when both IPX and the shell are present.
    if (std::string(c.keys).find("ipx = false") == std::string::npos &&
        std::string(c.keys).find("shell") == std::string::npos) {
      EXPECT_TRUE(st.net().OpenSockets().empty());
      EXPECT_EQ(st.net().SpxConnectionCount(), 0u);
    }
  }
}

// When every server answers at once, nothing is waited for.
TEST_F(FindFileServersTest, NoIdleWaitingWhenServersAnswerAtOnce) {
  struct Case {
    const char* fs1_extra;
    bool waits;
  };
  for (const Case& c : {Case{"", false}, Case{"reply_delay = 2\n", true}}) {
    SCOPED_TRACE(c.fs1_extra);
    // Twelve servers need a second page, so the check covers more than one exchange.
    std::vector<Server> servers = NumberedServers(12);
    servers[0].extra = c.fs1_extra;
    Station st(NetwareToml(servers));
    ASSERT_EQ(Find().result, 1);
    // The count itself doesn't matter, only whether the processor was given up at all.
    EXPECT_EQ(st.net().relinquish_count() > 0, c.waits);
  }
}

// The "Looking For" / "File Servers" window while the search runs: seen
// from inside the first attach call.
TEST_F(FindFileServersTest, TheLookingForWindow) {
  std::vector<Server> servers = NumberedServers(2);
  Station st(NetwareToml(servers));
  pc::netware::Network* net = &st.net();
  kit_test::Screen during;
  bool seen = false;
  st.ws().workstation().dos().SetFunction(0xF1, [&, net](pc::Regs& r) -> uint16_t {
    // Only the first call is captured, while the window is certain to be up; later calls must not
    // overwrite the picture.
    if (!seen) during = kit_test::CaptureScreen();
    seen = true;
    return net->ShellFunction(r);
  });
  ASSERT_EQ(Find().result, 1);
  // Without this check a hook that never ran would leave an empty screen to be compared.
  ASSERT_TRUE(seen);
  // Rows 3-8, columns 55-79, bordered; contents start at row 4, column 56.
  EXPECT_EQ(during.Text(5, 62, 72), "Looking For") << during;
  EXPECT_EQ(during.Text(6, 62, 73), "File Servers") << during;
  const uint8_t text_attr = static_cast<uint8_t>(SchemeTable[3][SLOT_TEXT]);
  EXPECT_EQ(during.Attr(5, 62), text_attr);
  EXPECT_EQ(during.Attr(6, 73), text_attr);
  EXPECT_EQ(during.Attr(3, 55), static_cast<uint8_t>(SchemeTable[3][SLOT_BORDER]));
  EXPECT_NE(during.Char(3, 55), ' ') << "the frame";
  EXPECT_NE(during.Char(8, 79), ' ');
  const kit_test::Screen after = kit_test::CaptureScreen();
  EXPECT_EQ(after.Text(5, 55, 79), std::string(25, ' ')) << after;
}

}  // namespace
