// The start of a run and the server search: the environment, the options
// pass, the driver, the servers and the volume table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/machine.h"
#include "tests/cdlib/tavix_fixture.h"
#include "tests/support/child_run.h"
#include "workstn/cdlib/cdrdoreq.h"

namespace {

using cdlib_test::TavixFixture;

// These tests boot a simulated workstation, run ClinkRun against its Tavix driver and check the
// result in four places: the return code and error text, the library's globals, the driver's
// tables in machine memory and the driver's log of requests. A search takes two calls. The first
// yields ServerCount and VolumeCount; the caller then points VolumeTable at that many entries, and
// the second call fills them. Environment variables must be in place before the first ClinkRun
// after a Boot, because later calls keep the values already read. Library state outlives a single
// call, so each test begins with a Boot of its own.
class ClinkStart : public TavixFixture {};

// A copy of a ClinkVolume with the name as a std::string, so that expected tables can be written
// as brace lists and compared with ==.
struct Volume {
  std::string name;
  // Signed, because -1 stands for a position without a usable volume.
  int16_t server;
  int16_t drive;
  uint32_t id;
};

std::vector<Volume> TableOf(const std::vector<ClinkVolume>& t) {
  std::vector<Volume> v;
  // The conversion of e.name stops at the first NUL, so bytes left behind the terminator play no
  // part in the comparison.
  for (const ClinkVolume& e : t) v.push_back({e.name, e.server, e.drive, e.id});
  return v;
}

// The quotes keep an empty name visible, and ids come out in decimal: ENCYCLO with id 0x1234 is
// shown as "ENCYCLO" 0 0 4660.
std::string Show(const std::vector<Volume>& t) {
  std::string s;
  for (const Volume& v : t) {
    s += "\"" + v.name + "\" " + std::to_string(v.server) + " " + std::to_string(v.drive) + " " +
         std::to_string(v.id) + "\n";
  }
  return s;
}

void ExpectTable(const std::vector<ClinkVolume>& got, const std::vector<Volume>& want) {
  const std::vector<Volume> g = TableOf(got);
  // A fatal assertion leaves only this helper. It keeps want[i] within range below, while the
  // calling test carries on.
  ASSERT_EQ(g.size(), want.size()) << Show(g);
  for (size_t i = 0; i < g.size(); ++i) {
    // All four fields share one expectation, so a wrong entry gives a single message with both
    // tables in full.
    EXPECT_TRUE(g[i].name == want[i].name && g[i].server == want[i].server &&
                g[i].drive == want[i].drive && g[i].id == want[i].id)
        << "entry " << i << "\ngot:\n"
        << Show(g) << "want:\n"
        << Show(want);
  }
}

TEST_F(ClinkStart, ServerSearchFillsServerAndVolumeTables) {
  Boot();
  const auto [first, second] = Search();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_STREQ(DriverName, "TAVIXROM");
  EXPECT_EQ(MinServers, 1);
  EXPECT_EQ(ServerCount, 1);
  // Drives are counted, not discs: server 0 has four, the empty and the unreadable one included.
  EXPECT_EQ(VolumeCount, 4);
  // These three are addresses in the driver's memory, not copies of its tables.
  EXPECT_EQ(DriverConfig, driver().config_block());
  EXPECT_EQ(UnitTable, driver().unit_table());
  EXPECT_EQ(ServerTable, driver().server_table());
  // A server entry takes 21 bytes: the name in the first 17, the server's index at 17 and its
  // drive count at 19.
  EXPECT_EQ(mem().ReadString(ServerEntry(0), 17), "CDSERV1");
  EXPECT_EQ(mem().Read16(ServerEntry(0) + 17), 0);
  EXPECT_EQ(mem().Read16(ServerEntry(0) + 19), 4);
  // Server 1 was not asked for: one server is the default.
  EXPECT_EQ(mem().Read16(ServerEntry(1) + 17), 0xFFFF);
  // A drive's position is kept even when it has no readable volume. Drives 1 and 3 get server -1,
  // and their other fields stay as the fresh table had them.
  ExpectTable(table_,
              {{"ENCYCLO", 0, 0, 0x1234}, {"", -1, 0, 0}, {"disc1", 0, 2, 0x5678}, {"", -1, 0, 0}});
}

// The unit count, start and configuration requests (C5h, C1h, C4h) go out once per run. Each call
// then asks for the server (C0h), and only a call with a table in place goes on to ask for each of
// its drives (0Ch).
TEST_F(ClinkStart, RequestsOfASearchInOrder) {
  Boot();
  Search();
  struct Want {
    uint16_t code;
    uint16_t server;
    uint16_t drive;
  };
  const std::vector<Want> want = {
      {0xC5, 0, 0}, {0xC1, 0, 0}, {0xC4, 0, 0}, {0xC0, 0, 0},                // first call
      {0xC0, 0, 0}, {0x0C, 0, 0}, {0x0C, 0, 1}, {0x0C, 0, 2}, {0x0C, 0, 3},  // second call
  };
  const std::vector<pc::tavix::Request>& got = driver().requests();
  // Fatal, because the loop indexes got by the length of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].code, want[i].code) << "request " << i;
    EXPECT_EQ(got[i].server, want[i].server) << "request " << i;
    EXPECT_EQ(got[i].drive, want[i].drive) << "request " << i;
    // Every long-form packet carries the request flag in bit 0.
    if (got[i].code != 0xC4 && got[i].code != 0xC5) {
      EXPECT_EQ(got[i].flags & 1, 1) << "request " << i;
    }
  }
}

TEST_F(ClinkStart, RequestFlagZeroClearsBitZero) {
  Boot();
  // The last argument is the request flag; the other tests here pass 1.
  ASSERT_EQ(ClinkRun(0, nullptr, 0, 0), 0);
  for (const pc::tavix::Request& r : driver().requests()) {
    if (r.code == 0xC0 || r.code == 0xC1) {
      EXPECT_EQ(r.flags & 1, 0) << std::hex << r.code;
    }
  }
  EXPECT_EQ(mem().Read16(pc::RealToPhysical(DrvPacket()) + 4), 2);
}

// The leading number of the value counts, so "5 servers" gives 5 and "many" gives the minimum of
// 1. 70000 does not fit in 16 bits, but whole or cut to 4464 it ends at the upper limit of 29. The
// variable's name is also accepted with a trailing space.
TEST_F(ClinkStart, ServersVariableIsKeptWithinOneToTwentyNine) {
  struct Case {
    const char* name;
    const char* value;
    int16_t min_servers;
  };
  const Case cases[] = {
      {"TAVIXSERVERS", "0", 1},    {"TAVIXSERVERS", "-4", 1},  {"TAVIXSERVERS", "40", 29},
      {"TAVIXSERVERS", "2", 2},    {"TAVIXSERVERS ", "3", 3},  {"TAVIXSERVERS", "5 servers", 5},
      {"TAVIXSERVERS", "many", 1}, {"TAVIXSERVERS", "29", 29}, {"TAVIXSERVERS", "70000", 29},
  };
  // Thirty configured servers, of which 0 and 1 answer.
  const std::string network =
      std::string(cdlib_test::kNetwork)
          .replace(std::string(cdlib_test::kNetwork).find("configured_servers = 2"), 22,
                   "configured_servers = 30");
  for (const Case& c : cases) {
    // One case sets the name with the trailing space, which the next setenv would not overwrite.
    ClearVariables();
    ::setenv(c.name, c.value, 1);
    Boot(network);
    EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), 0) << c.name << "=" << c.value;
    EXPECT_EQ(MinServers, c.min_servers) << c.name << "=" << c.value;
    // Servers are counted as required, not as answering: with 29 required and two answering, the
    // count is still 29.
    EXPECT_EQ(ServerCount, c.min_servers) << c.name << "=" << c.value;
    // Server 0 alone has 4 drives; as soon as server 1 is asked too, its 2 make 6.
    EXPECT_EQ(VolumeCount, c.min_servers == 1 ? 4 : 6) << c.name << "=" << c.value;
  }
}

TEST_F(ClinkStart, TooFewConfiguredServers) {
  ::setenv("TAVIXSERVERS", "3", 1);
  Boot();
  // The limit is the driver's configured count, here 2, and not the number of servers that answer.
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), CLINK_TOO_MANY_SERVERS);
  EXPECT_STREQ(ClinkErrorText,
               "QVX8007:ERROR  Too many servers requested\nConfigured = 2  Minimum required=3\n");
}

// The name is the first word of the value, in upper case and cut to eight characters, so
// "longdevicename" opens LONGDEVI. A blank value leaves the default, and the /D option wins over
// the variable. The option takes ':' or '=' and may share an argument with others, as in
// "/d=netcd/o/r". A name that no driver has fails the start but stays in DriverName.
TEST_F(ClinkStart, DriverNameFromTheVariableAndTheOption) {
  struct Case {
    const char* variable;  // "NAME=value" or empty
    std::vector<std::string> params;
    const char* device;  // in the description
    uint16_t result;
    const char* driver_name;
  };
  const Case cases[] = {
      {"", {}, "TAVIXROM", 0, "TAVIXROM"},
      {"TAVIXDVR=mycd", {}, "MYCD", 0, "MYCD"},
      {"TAVIXDVR=  mycd second", {}, "MYCD", 0, "MYCD"},
      {"TAVIXDVR =netcd", {}, "NETCD", 0, "NETCD"},
      {"TAVIXDVR=longdevicename", {}, "LONGDEVI", 0, "LONGDEVI"},
      {"TAVIXDVR=   ", {}, "TAVIXROM", 0, "TAVIXROM"},
      {"TAVIXDVR=other", {"/D:mycd"}, "MYCD", 0, "MYCD"},
      {"", {"/d=netcd/o/r"}, "NETCD", 0, "NETCD"},
      {"TAVIXDVR=absent", {}, "TAVIXROM", CLINK_INIT_FAILURE, "ABSENT"},
  };
  for (const Case& c : cases) {
    ClearVariables();
    // Split below at the first '=', so that a space at the end of the name, as in "TAVIXDVR
    // =netcd", is kept.
    const std::string v = c.variable;
    if (!v.empty())
      ::setenv(v.substr(0, v.find('=')).c_str(), v.substr(v.find('=') + 1).c_str(), 1);
    Boot(std::string("[tavix]\ndevice = \"") + c.device + "\"\n[[tavix.server]]\nname = \"S\"\n");
    // The pointers belong to c.params, which outlives the call.
    std::vector<const char*> argv = {"APPMENU"};
    for (const std::string& p : c.params) argv.push_back(p.c_str());
    // The absent device makes the open print its error, which does not matter here.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ClinkRun(static_cast<int16_t>(argv.size()), argv.data(), 0, 1), c.result)
        << c.variable;
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(DriverName, c.driver_name) << c.variable;
  }
}

// The faults strike successive steps: the open, the probe, the start request and the configuration
// request. Only the failed open prints anything, because that message comes from the DOS open call
// and not from the search.
TEST_F(ClinkStart, DriverFaultsGiveInitializationFailure) {
  struct Case {
    const char* faults;
    uint16_t result;
    const char* text;
    std::string printed;
  };
  const Case cases[] = {
      {"not-loaded", CLINK_INIT_FAILURE,
       "QVX8001:ERROR  Device driver \"TAVIXROM\" initialization failure.\n",
       "\n&&&&&&& The error code returned by msopen is 8002\n"},
      {"refuse-probe", CLINK_INIT_FAILURE,
       "QVX8001:ERROR  Device driver \"TAVIXROM\" initialization failure.\n", ""},
      {"fail-start", CLINK_INIT_FAILURE,
       "QVX8001:ERROR  Device driver \"TAVIXROM\" initialization failure.\n", ""},
      // Without the configuration block's address the library reads the
      // block at 0000:0000, the vector table, here cleared to zeros: no
      // configured servers.
      {"reject-config", CLINK_TOO_MANY_SERVERS,
       "QVX8007:ERROR  Too many servers requested\nConfigured = 0  Minimum required=1\n", ""},
  };
  for (const Case& c : cases) {
    Boot(std::string("[tavix]\nfaults = [\"") + c.faults + "\"]\n[[tavix.server]]\nname = \"S\"\n");
    // This has to follow Boot, which replaces the machine whose memory is cleared.
    pc::Mem().Fill(0, 0, 16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), c.result) << c.faults;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.faults;
    EXPECT_STREQ(ClinkErrorText, c.text) << c.faults;
    EXPECT_EQ(ServerCount, 0) << c.faults;
  }
}

TEST_F(ClinkStart, OnlyTheSecondOfTwoRequiredServersAnswers) {
  ::setenv("TAVIXSERVERS", "2", 1);
  Boot();
  driver().SetServerAnswers(0, false);
  // Unit 0 was on server 0 from an earlier run, unit 1 on server 1.
  SetUnit(0, {0, 0, 0x1234, "ENCYCLO", 0});
  SetUnit(1, {1, 1, 0x42, "ATLAS", 0});
  const auto [first, second] = Search();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  // The silent server 0 is still counted, as one of the two required, but VolumeCount holds only
  // the two drives of server 1.
  EXPECT_EQ(ServerCount, 2);
  EXPECT_EQ(VolumeCount, 2);
  // FFFFh in the index word marks a server that has not answered; one that has answered holds its
  // own number.
  EXPECT_EQ(mem().Read16(ServerEntry(0) + 17), 0xFFFF);
  EXPECT_EQ(mem().Read16(ServerEntry(1) + 17), 1);
  ExpectTable(table_, {{"DISC1", 1, 0, 0xABCDEF}, {"ATLAS", 1, 1, 0x42}});
  // Unit 0 was released at start and matches nothing; unit 1 is matched
  // again to its volume.
  EXPECT_EQ(Unit(0).server, 0xFFFF);
  EXPECT_EQ(Unit(0).id, 0xFFFFFFFFu);
  const cdlib_test::UnitBytes u1 = Unit(1);
  EXPECT_EQ(u1.server, 1);
  EXPECT_EQ(u1.id, 0x42u);
  // SetUnit put 0 here, so FFFFh shows that the start wrote this word again.
  EXPECT_EQ(u1.assigned, 0xFFFF);
}

TEST_F(ClinkStart, ServerSilentLaterIsSkippedOnlyForThatCall) {
  ::setenv("TAVIXSERVERS", "2", 1);
  Boot();
  Search();
  ASSERT_EQ(VolumeCount, 6);
  driver().SetServerAnswers(0, false);
  // Positions are filled from 0 on at each call, so without server 0's four drives those of server
  // 1 move to the front. Their old entries at 4 and 5 are not touched, and both discs appear
  // twice.
  ASSERT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  // Server 1's drives take positions 0 and 1; the rest keep what they held.
  ExpectTable(table_, {{"DISC1", 1, 0, 0xABCDEF},
                       {"ATLAS", 1, 1, 0x42},
                       {"disc1", 0, 2, 0x5678},
                       {"", -1, 0, 0},
                       {"DISC1", 1, 0, 0xABCDEF},
                       {"ATLAS", 1, 1, 0x42}});
  // The index word stays 0 instead of turning to FFFFh, and the next call asks server 0 again.
  EXPECT_EQ(mem().Read16(ServerEntry(0) + 17), 0);
  driver().SetServerAnswers(0, true);
  ASSERT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  EXPECT_EQ(table_[0].server, 0);
  EXPECT_STREQ(table_[0].name, "ENCYCLO");
}

TEST_F(ClinkStart, UnreadableVolumeKeepsItsOldNameAndId) {
  Boot();
  Search();
  // The same disc as before, now unreadable.
  driver().SetDisc(0, 0, pc::tavix::Disc{"ENCYCLO", 0x1234, true});
  ASSERT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  // Only the server field shows that the entry is not usable, so it has to be checked before the
  // name or the id is used.
  EXPECT_EQ(table_[0].server, -1);
  EXPECT_STREQ(table_[0].name, "ENCYCLO");
  EXPECT_EQ(table_[0].id, 0x1234u);
}

TEST_F(ClinkStart, NoServerAnswersThenOneDoes) {
  Boot();
  driver().SetServerAnswers(0, false);
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), CLINK_NO_SERVERS);
  EXPECT_STREQ(ClinkErrorText, "No servers were found on the network.\n");
  EXPECT_EQ(ServerCount, 0);
  EXPECT_EQ(VolumeCount, 0);

  // A table the caller kept: the next start resets every entry before it
  // tries again.
  table_.assign(3, ClinkVolume{"OLD", 5, 6, 7});
  VolumeTable = table_.data();
  VolumeCount = 3;
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), CLINK_NO_SERVERS);
  for (const ClinkVolume& v : table_) {
    // The whole array is compared, not just the text up to the first NUL, so every byte must have
    // been cleared.
    EXPECT_EQ(std::string(v.name, sizeof v.name), std::string(sizeof v.name, '\0'));
    EXPECT_EQ(v.server, -1);
    EXPECT_EQ(v.drive, -1);
    EXPECT_EQ(v.id, 0xFFFFFFFFu);
  }

  // Without a table the call only counts, like the first call of a search. The table kept here has
  // three entries, too few for the server's four drives.
  VolumeTable = nullptr;
  VolumeCount = 0;
  driver().SetServerAnswers(0, true);
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  EXPECT_EQ(ServerCount, 1);
  EXPECT_EQ(VolumeCount, 4);
}

TEST_F(ClinkStart, EnvironmentIsReadOnlyAtTheStart) {
  Boot();
  ASSERT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  ::setenv("TAVIXSERVERS", "2", 1);
  ::setenv("TAVIXDVR", "OTHER", 1);
  // If the variables were read again, this call would look for a driver named OTHER and fail.
  ASSERT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  EXPECT_EQ(MinServers, 1);
  EXPECT_STREQ(DriverName, "TAVIXROM");
  EXPECT_EQ(ServerCount, 1);
}

TEST_F(ClinkStart, VariablesOfTheProgramsDosEnvironment) {
  // These variables come from the machine's configuration and not from the host's shell, where
  // SetUp has cleared the same names.
  Boot(std::string("[interpreter]\nenvironment = [\"TAVIXDVR=netcd\", \"TAVIXSERVERS =2\"]\n") +
       "[tavix]\ndevice = \"NETCD\"\nconfigured_servers = 2\n"
       "[[tavix.server]]\nname = \"A\"\n[[tavix.server]]\nname = \"B\"\n");
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  EXPECT_STREQ(DriverName, "NETCD");
  EXPECT_EQ(ServerCount, 2);
}

TEST_F(ClinkStart, OptionsPassWarnsOfUnknownTokensAndEndsOnQuestionMark) {
  Boot();
  // A slash begins a new token inside an argument, and a token without one is reported as if it
  // had it. "/X1/s:3" thus gives an unknown /X1 and a valid /s:3, which asks for more servers than
  // the two configured.
  const char* argv[] = {"APPMENU", "/X1/s:3", "y/O"};
  testing::internal::CaptureStdout();
  EXPECT_EQ(ClinkRun(3, argv, 0, 1), CLINK_TOO_MANY_SERVERS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Ignoring unknown Parameter: /X1.\nIgnoring unknown Parameter: /y.\n");
  EXPECT_EQ(MinServers, 3);

  // The question mark ends the whole process, so the call needs a child of its own.
  const testing_ws::ChildResult r = testing_ws::RunInChild([] {
    const char* help[] = {"APPMENU", "/N0:DISC1", "/?"};
    ClinkRun(3, help, 1, 1);
    // Reached only if ClinkRun returns; the expected status 0 shows that it did not.
    crt::exit(5);
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(ClinkStart, ANewMachineStartsAFreshRun) {
  Boot();
  Search();
  ASSERT_EQ(Mount({"/N0:ENCYCLO"}), 0);
  ASSERT_EQ(MountCount, 1);
  // The next run, on a new workstation: the old table is not the new
  // run's, and the start is done again.
  std::vector<ClinkVolume> old = table_;
  // VolumeTable still points into table_, whose entries are gone from here on. The next run has to
  // drop that pointer and not write through it.
  table_.clear();
  ws_.reset();
  // Boot is not used because it would call pc::ResetProgramState; here the new machine alone must
  // bring about the fresh start.
  ws_ = std::make_unique<testing_ws::TestWorkstation>(cdlib_test::kNetwork);
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  EXPECT_EQ(MountCount, 0);
  EXPECT_EQ(static_cast<ClinkVolume*>(VolumeTable), nullptr);
  // The four requests of a first call: C5h, C1h, C4h and C0h.
  EXPECT_EQ(driver().requests().size(), 4u);
  EXPECT_EQ(driver().requests()[1].code, 0xC1);
}

TEST_F(ClinkStart, StartRunOnTheSameMachineForgetsTheRun) {
  Boot();
  Search();
  ASSERT_EQ(Mount({"/N0:ENCYCLO"}), 0);
  ClinkStartRun();
  EXPECT_EQ(MountCount, 0);
  EXPECT_EQ(ServerCount, 0);
  EXPECT_EQ(static_cast<ClinkVolume*>(VolumeTable), nullptr);
  // The log still holds the requests of the earlier run, and the index below must refer to the new
  // one.
  driver().ClearRequests();
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  ASSERT_FALSE(driver().requests().empty());
  EXPECT_EQ(driver().requests()[1].code, 0xC1);
  // The units stay as the earlier run left them, as a resident driver's do.
  EXPECT_EQ(Unit(0).name, "ENCYCLO");
}

}  // namespace
