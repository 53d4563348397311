// A CD application's launch on a described workstation: which
// applications are offered, the mount parameters, the units afterwards,
// the mount message, dismounting, and the Tavix CD-ROM drive letter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/tavix_query.h"
#include "platform/bios/video.h"
#include "platform/crt.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/program_state.h"
#include "tests/support/app_maker.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/test_workstation.h"
#include "winkit/kit.h"
#include "workstn/cdlib/clnk_lib.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_menu.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace {

using testing_db::VolumeSpec;

// Two Tavix servers, four units, MSCDEX giving them F to I.
const char* kNetwork = R"(
[interpreter]
environment = ['COMSPEC=C:\COMMAND.COM', 'TAVIXSERVERS=2']

[tavix]
units = 4

[[tavix.server]]
name = "CDSERV1"
drives = [ { volume = "DISC1", id = 0x1111 }, {}, { volume = "ATLAS", id = 0x0A1B2C } ]

[[tavix.server]]
name = "CdServ2"
drives = [ { volume = "LEXICON", id = 0x4444 }, { volume = "", id = 0x5555 } ]

[mscdex]
tavix_drives = ["F", "G", "H", "I"]
other = [ { device = "LOCALCD", drives = ["E"] } ]
)";

// Carries the exit status of a program that ends inside a test, as an exception. It unwinds out of
// the code under test, so the test process itself survives. No test in this file catches it, so an
// unexpected end fails the test that caused it.
struct ProgramEnded {
  int status;
};
[[noreturn]] void throw_end(int status) { throw ProgramEnded{status}; }

// A booted workstation with the kit started and the servers queried, as
// appmenu is when its menu begins.
class CdLaunchTest : public ::testing::Test {
 protected:
  // extra is the workstation's configuration text and keys its keyboard input. Derived fixtures
  // pass altered text or a key here because the workstation is built before SetUp runs.
  explicit CdLaunchTest(const std::string& extra = kNetwork, const std::string& keys = "")
      : ws_(extra, keys) {}
  // The order matters: the program state is reset before the kit and the settings are set up, and
  // the query fills VolumeTable, which TearDown releases. If the query does not return 1, the
  // assertion leaves SetUp and the test body is skipped, but TearDown still runs.
  void SetUp() override {
    pc::ResetProgramState();
    ScreenInit(0);
    appmenu::init_settings();
    ASSERT_EQ(query_tavix_servers(), 1);
    pc::SetProgramExit(throw_end);
  }
  // The exit handler is taken out first, so it cannot stay installed for a later test.
  void TearDown() override {
    pc::SetProgramExit(nullptr);
    // The query's table is the program's to release; the next program's
    // start would only forget it.
    std::free(static_cast<ClinkVolume*>(VolumeTable));
    // Cleared before the reset, so that nothing can reach the released block through the old
    // pointer.
    VolumeTable = nullptr;
    pc::ResetProgramState();
  }

  struct UnitView {
    uint16_t server;
    uint16_t drive;
    uint32_t id;
    std::string name;
  };
  // Decodes one entry of the driver's unit table from the emulated memory into plain values. The
  // result is a snapshot: call it after the mount whose effect is wanted. Units count from 0.
  UnitView unit(uint16_t u) {
    const ClinkUnitView v(pc::Mem(), ClinkUnitEntry(u));
    return {v.Get<ClinkUnitLayout::Server>(), v.Get<ClinkUnitLayout::Drive>(),
            v.Get<ClinkUnitLayout::Id>(), v.GetString<ClinkUnitLayout::Name>()};
  }

  // Function 62h returns the running program's PSP segment in BX. The word at 16h there is the
  // parent's PSP, and the word at 2Ch in that one is the segment of its environment. An absent
  // variable and one with an empty value both give "".
  std::string parent_variable(const char* name) {
    pc::Regs r;
    r.ax = 0x6200;
    pc::Int86(0x21, r);
    const uint16_t env = pc::Mem().RealRead16(pc::Mem().RealRead16(r.bx, 0x16), 0x2C);
    uint32_t at = pc::PhysicalMake(env, 0);
    for (;;) {
      const std::string s = pc::Mem().ReadString(at, 256);
      if (s.empty()) return "";
      // Searching backwards from position 0 can only match at the start, and the "=" keeps
      // MENUFILES from passing for MENUFILE. For "DRVLETTER=F" the prefix is 10 characters long,
      // so "F" is returned. Case counts.
      if (s.rfind(std::string(name) + "=", 0) == 0) return s.substr(std::string(name).size() + 1);
      // The extra byte steps over the string's NUL; an empty string there ends the block.
      at += static_cast<uint32_t>(s.size() + 1);
    }
  }

  std::string screen_row(int row) {
    const pc::TextScreen s = pc::ReadScreen();
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(s.Char(row, c));
    return text;
  }

  testing_ws::TestWorkstation ws_;
};

// The mount language names units with one digit: an application of ten
// volumes is not offered even on a driver with ten units.
class TenUnitsTest : public CdLaunchTest {
 protected:
  // Swaps the 9 characters "units = 4" in a copy of kNetwork. If that text is reworded there, find
  // returns npos and replace throws, so keep the two in step.
  TenUnitsTest()
      : CdLaunchTest(std::string(kNetwork).replace(std::string(kNetwork).find("units = 4"), 9,
                                                   "units = 10")) {}
};

// Ten volumes would fit the ten units, so lack of units cannot be what drops "ten". The same disc
// is named each time, which shows that repeated volumes count one by one.
TEST_F(TenUnitsTest, MoreThanNineVolumesAreNeverOffered) {
  std::vector<VolumeSpec> nine(9, VolumeSpec{VOL_BY_NAME, "DISC1"});
  std::vector<VolumeSpec> ten(10, VolumeSpec{VOL_BY_NAME, "DISC1"});
  insert_app(testing_db::make_cd_app("nine", nine));
  insert_app(testing_db::make_cd_app("ten", ten));
  appmenu::filter_accessible(1, 0, 0);
  EXPECT_EQ(testing_db::list_names(), (std::vector<std::string>{"nine"}));
}

// The digit after the letter is the unit, taken from the volume's place in the list. Names lose
// their trailing blanks, and ids are written in lower case hex without leading zeros. A server
// becomes its index in the query, so "cdserv2" with drive 3 gives "/P0:1,3". With both the id and
// position flags set, the id decides.
TEST_F(CdLaunchTest, MountParameters) {
  struct Case {
    std::vector<VolumeSpec> volumes;
    std::vector<std::string> expected;
  } cases[] = {
      {{{VOL_BY_NAME, "DISC1   "}, {VOL_BY_ID, "", 0x0A1B2C}}, {"/N0:DISC1", "/I1:a1b2c"}},
      {{{VOL_BY_POSITION, "cdserv2", 0, 3}}, {"/P0:1,3"}},
      {{{VOL_BY_POSITION, "CDSERV1 extra", 0, 12}, {VOL_BY_ID | VOL_BY_POSITION, "", 0xFFFFFFFF}},
       {"/P0:0,12", "/I1:ffffffff"}},
      {{{VOL_BY_NAME, std::string(32, 'N')}}, {"/N0:" + std::string(32, 'N')}},
  };
  for (const auto& c : cases) {
    const testing_db::HeldApp a(testing_db::make_cd_app("A", c.volumes));
    EXPECT_EQ(appmenu::mount_parameters(a.get(), a->entry_count), c.expected);
  }
}

// Disc names must match in case, but server names need not. The five-volume application names only
// discs that exist, so it fails on the count of four units alone. Id 0, an entry without a form
// and a script kind of 1 are refused too. The expected list is in name order, not in order of
// insertion.
TEST_F(CdLaunchTest, OnlyApplicationsThatCanStartAreOffered) {
  struct App {
    const char* name;
    std::vector<VolumeSpec> volumes;
    uint16_t kind = 0;
  };
  const std::vector<App> apps = {
      {"by name", {{VOL_BY_NAME, "DISC1"}}},
      {"trailing blanks", {{VOL_BY_NAME, "ATLAS      "}}},
      {"wrong case", {{VOL_BY_NAME, "disc1"}}},
      {"missing", {{VOL_BY_NAME, "NOSUCH"}}},
      {"by id", {{VOL_BY_ID, "", 0x4444}}},
      {"id 0", {{VOL_BY_ID, "", 0}}},
      {"server in lower case", {{VOL_BY_POSITION, "cdserv1", 0, 2}}},
      {"unknown server", {{VOL_BY_POSITION, "OTHER", 0, 0}}},
      {"five volumes on four units",
       {{VOL_BY_NAME, "DISC1"},
        {VOL_BY_NAME, "ATLAS"},
        {VOL_BY_NAME, "LEXICON"},
        {VOL_BY_ID, "", 0x5555},
        {VOL_BY_ID, "", 0x1111}}},
      {"windows with volumes", {{VOL_BY_NAME, "DISC1"}}, 1},
      {"no form", {{0, ""}}},
  };
  for (const App& a : apps) {
    app_record* r = testing_db::make_cd_app(a.name, a.volumes);
    r->script_kind = a.kind;
    insert_app(r);
  }
  // Made without make_cd_app, and missing from the expected names: this filter call leaves CD
  // applications only.
  insert_app(testing_db::make_app("general"));
  appmenu::filter_accessible(1, 0, 0);
  EXPECT_EQ(
      testing_db::list_names(),
      (std::vector<std::string>{"by id", "by name", "server in lower case", "trailing blanks"}));
}

TEST_F(CdLaunchTest, MountAssignsUnitsDismountsTheRestAndPublishesTheLetter) {
  // Unit 3 holds a disc from an earlier launch.
  ClinkUnitView(pc::Mem(), ClinkUnitEntry(3)).Set<ClinkUnitLayout::Server>(1);
  // Volume 0 goes to unit 0 and volume 1 to unit 1. ATLAS is found on drive 2 of CDSERV1, because
  // the empty drive 1 still counts.
  appmenu::current_application =
      testing_db::make_cd_app("Atlas", {{VOL_BY_NAME, "DISC1   "}, {VOL_BY_ID, "", 0x0A1B2C}});
  testing_db::set_script(appmenu::current_application, "atlas\n");
  insert_app(appmenu::current_application);

  EXPECT_EQ(appmenu::mount_cd_volumes(2), 0);
  EXPECT_EQ(unit(0).server, 0);
  EXPECT_EQ(unit(0).drive, 0);
  EXPECT_EQ(unit(0).name, "DISC1");
  EXPECT_EQ(unit(1).drive, 2);
  EXPECT_EQ(unit(1).id, 0x0A1B2Cu);
  // Server 0xFFFF marks a unit with nothing mounted; server 0 is a real one, CDSERV1.
  EXPECT_EQ(unit(3).server, 0xFFFF) << "other units are dismounted";
  EXPECT_NE(parent_variable("MENUFILE"), "") << "the batch file was written";

  EXPECT_EQ(appmenu::publish_cd_letter(), 0);
  EXPECT_EQ(parent_variable("DRVLETTER"), "F")
      << "the first drive of the Tavix driver, not LOCALCD's E";
}

TEST_F(CdLaunchTest, KeepingOtherDiscsWithX) {
  // Server 1 is only a marker: a dismount would turn it into 0xFFFF, so finding 1 afterwards shows
  // that the unit was left alone.
  ClinkUnitView(pc::Mem(), ClinkUnitEntry(3)).Set<ClinkUnitLayout::Server>(1);
  // Must follow SetUp, whose init_settings call sets up the settings.
  appmenu::settings.dismount_other_cds = 0;
  appmenu::current_application = testing_db::make_cd_app("Lex", {{VOL_BY_ID, "", 0x4444}});
  insert_app(appmenu::current_application);
  EXPECT_EQ(appmenu::mount_cd_volumes(1), 0);
  EXPECT_EQ(unit(3).server, 1);
}

class CdMessageTest : public CdLaunchTest {
 protected:
  // The "x" answers the wait for a key that the mount windows make.
  CdMessageTest() : CdLaunchTest(kNetwork, "x") {}
};

TEST_F(CdMessageTest, TheMountMessageNamesEveryUnit) {
  appmenu::settings.show_mapping_message = 1;
  // Unit 1: the empty drive 1 of CDSERV1; unit 2: a disc with no name.
  appmenu::current_application = testing_db::make_cd_app(
      "Three",
      {{VOL_BY_NAME, "LEXICON"}, {VOL_BY_POSITION, "CDSERV1", 0, 1}, {VOL_BY_ID, "", 0x5555}});
  insert_app(appmenu::current_application);
  // The message waits for a key; the screen is read while it does.
  static std::vector<std::string> rows;
  // The vector is static so that the idle function, which captures nothing, can reach it. It is
  // emptied because a repeated run in one process would still hold the old screen.
  rows.clear();
  kit_test::KeyboardFromBytes({-1, 'x'});
  KeySetIdle([] {
    // Keeps the first screen seen while waiting; later idle calls must not add rows to it. If the
    // idle function never ran before the key was taken, the size check below would stop the test.
    if (!rows.empty()) return;
    const pc::TextScreen s = pc::ReadScreen();
    for (int r = 0; r < 25; ++r) {
      std::string text;
      for (int c = 0; c < 80; ++c) text += static_cast<char>(s.Char(r, c));
      rows.push_back(text);
    }
  });
  EXPECT_EQ(appmenu::mount_cd_volumes(3), 0);
  KeySetIdle(nullptr);
  ASSERT_EQ(rows.size(), 25u);
  // Window rows 1 to 11, bordered: row r of the text is screen row r + 2.
  EXPECT_EQ(rows[2].substr(6, 42), "The following CD ROM(s) have been mounted:");
  // Unit u takes rows 4 + 2u and 5 + 2u, and its letter is entry u of tavix_drives. Unit 0 is
  // therefore F on rows 4 and 5. The id is padded to six hex digits, 0x4444 becoming 004444.
  EXPECT_EQ(rows[4].substr(8, 50), "DOS Drive: F   ID: (004444)   Name: LEXICON       ");
  EXPECT_EQ(rows[5].substr(14, 33), "Server: CdServ2   Tavix Drive: 0 ");
  EXPECT_EQ(rows[6].substr(6, 16), "No Disk In Drive");
  EXPECT_EQ(rows[7].substr(14, 32), "Server: CDSERV1   Tavix Drive: 1");
  // The empty drive keeps its unit and its letter G, so the third volume is still H.
  EXPECT_EQ(rows[8].substr(8, 49), "DOS Drive: H   ID: (005555)   Name: No disk name.");
  EXPECT_EQ(unit(2).name, "No disk name.") << "stored into the driver's unit table";
}

// The filter is not run here, so the missing volume gets as far as the mount, which reports it and
// returns 4.
TEST_F(CdMessageTest, AFailedMountEndsWithFourOrWithCGoesOn) {
  appmenu::current_application = testing_db::make_cd_app("Gone", {{VOL_BY_NAME, "NOSUCH"}});
  insert_app(appmenu::current_application);
  EXPECT_EQ(appmenu::mount_cd_volumes(1), 4);
  // Only the first 40 characters of the error are looked for, so the row need not hold the whole
  // text.
  EXPECT_NE(screen_row(6).find(std::string(ClinkErrorText).substr(0, 40)), std::string::npos)
      << screen_row(6) << "\n"
      << ClinkErrorText;
  EXPECT_EQ(parent_variable("MENUFILE"), "") << "no batch file";
}

class CdEscapeDisabledTest : public CdLaunchTest {
 protected:
  CdEscapeDisabledTest() : CdLaunchTest(kNetwork, "x") {}
};

// The same failed mount now returns 0. The drive letter is still published, since it comes from
// the drives MSCDEX gave the driver and not from the mount.
TEST_F(CdEscapeDisabledTest, WithCTheLaunchGoesOnWithoutABatchFile) {
  escape_disabled = 1;
  appmenu::current_application = testing_db::make_cd_app("Gone", {{VOL_BY_NAME, "NOSUCH"}});
  insert_app(appmenu::current_application);
  EXPECT_EQ(appmenu::mount_cd_volumes(1), 0);
  EXPECT_EQ(parent_variable("MENUFILE"), "");
  EXPECT_EQ(appmenu::publish_cd_letter(), 0);
  EXPECT_EQ(parent_variable("DRVLETTER"), "F");
  // A global that the fixture's TearDown does not set back itself.
  escape_disabled = 0;
}

class NoMscdexTest : public CdLaunchTest {
 protected:
  // Adds the key right under the table's heading, so it belongs to [mscdex]. The drive letters
  // stay in the text, yet none may be shown or published.
  NoMscdexTest()
      : CdLaunchTest(std::string(kNetwork).replace(std::string(kNetwork).find("[mscdex]"), 8,
                                                   "[mscdex]\npresent = false"),
                     "") {}
};

TEST_F(NoMscdexTest, TheMountMessageShowsTheUnitNumberWithoutMscdex) {
  appmenu::settings.show_mapping_message = 1;
  appmenu::current_application =
      testing_db::make_cd_app("Two", {{VOL_BY_NAME, "DISC1"}, {VOL_BY_NAME, "LEXICON"}});
  insert_app(appmenu::current_application);
  static std::string row6;
  row6.clear();
  kit_test::KeyboardFromBytes({-1, 'x'});
  KeySetIdle([] {
    if (!row6.empty()) return;
    const pc::TextScreen s = pc::ReadScreen();
    // Screen row 6 is the first line of unit 1, so one row is enough here.
    for (int c = 0; c < 80; ++c) row6 += static_cast<char>(s.Char(6, c));
  });
  EXPECT_EQ(appmenu::mount_cd_volumes(2), 0);
  KeySetIdle(nullptr);
  // Unit 1 (LEXICON): no DOS drive letter exists, the unit number stands.
  EXPECT_EQ(row6.substr(8, 36), "DOS Drive: 1   ID: (004444)   Name: ") << row6;
}

// Nothing is mounted first: the result 1 and the absent variable follow from MSCDEX alone.
TEST_F(NoMscdexTest, NoDriveLetterWithoutMscdex) {
  EXPECT_EQ(appmenu::mscdex_present(), 0);
  EXPECT_EQ(appmenu::publish_cd_letter(), 1);
  EXPECT_EQ(parent_variable("DRVLETTER"), "");
}

}  // namespace
