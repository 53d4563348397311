// The mount pass: /N, /I and /P put volumes on the driver's units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/cdlib/tavix_fixture.h"
#include "workstn/cdlib/cdrdoreq.h"

namespace {

using cdlib_test::Describe;
using cdlib_test::TavixFixture;
using cdlib_test::UnitBytes;

// As a unit's server and drive this marks a free unit; as its assigned field it is what a mount
// leaves there, where a free unit has 0.
constexpr uint16_t kNone = 0xFFFF;
// The id of a unit with no disc: a free unit, or one mounted on an empty drive.
constexpr uint32_t kNoDisc = 0xFFFFFFFF;

// Both servers answer; the volume table after the search is
//   0 ENCYCLO (0,0)  1 -  2 disc1 (0,2)  3 -  4 DISC1 (1,0)  5 ATLAS (1,1)
class ClinkMount : public TavixFixture {
 protected:
  // Brings the machine to the point where volumes can be mounted. Tests that need the state before
  // the search call Boot alone. A failed ASSERT in here returns from Start only, so the calling
  // test still runs on.
  void Start() {
    ClearVariables();
    ::setenv("TAVIXSERVERS", "2", 1);
    Boot();
    const auto [first, second] = Search();
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 0);
    // Empty drives take a slot too: four for server 0 and two for server 1, though only four of
    // the six hold a disc.
    ASSERT_EQ(VolumeCount, 6);
  }
};

TEST_F(ClinkMount, MountParameters) {
  // One row of the table: the parameters of a single call and what must hold after it.
  struct Case {
    std::vector<std::string> params;
    uint16_t result;
    std::string text;                     // ClinkErrorText when result is not 0
    // An empty map leaves the units unchecked; the result, text and mount count still are.
    std::map<uint16_t, UnitBytes> units;  // units checked afterwards
    uint16_t mounts;                      // MountCount afterwards
  };
  // The fields run server, drive, id, name, assigned. Failing cases expect this value to show that
  // the unit was not touched.
  const UnitBytes free_unit = {kNone, kNone, kNoDisc, "", 0};
  const UnitBytes disc1_upper = {1, 0, 0xABCDEF, "DISC1", kNone};
  const UnitBytes atlas = {1, 1, 0x42, "ATLAS", kNone};
  const UnitBytes encyclo = {0, 0, 0x1234, "ENCYCLO", kNone};
  // The expectations follow from the volume table. "/P3:1,1" picks slot 5, ATLAS, while "/P0:1,2"
  // fails because server 1 has only drives 0 and 1, and "/P0:2,0" because the servers are 0 and 1.
  // A blank may stand before a number ("/p0: 1, 1") but not between it and the comma ("/P0:1 ,1").
  // Units end at 3, so "/N4" is refused.
  const std::vector<Case> cases = {
      // By name: exact, case counts, first match wins.
      {{"/N0:DISC1"}, 0, "", {{0, disc1_upper}}, 1},
      {{"/N0:disc1"}, 0, "", {{0, {0, 2, 0x5678, "disc1", kNone}}}, 1},
      {{"/n1:ATLAS"}, 0, "", {{1, atlas}}, 1},
      {{"/N0:NOPE"},
       CLINK_NAME_NOT_FOUND,
       "QVX800A:ERROR  Disc volume name: NOPE  Not Found\n",
       {{0, free_unit}},
       0},
      {{"/N0:"}, CLINK_NAME_NOT_FOUND, "QVX800A:ERROR  Disc volume name:   Not Found\n", {}, 0},
      {{"/N0:Disc1"},
       CLINK_NAME_NOT_FOUND,
       "QVX800A:ERROR  Disc volume name: Disc1  Not Found\n",
       {},
       0},
      // By ID, hexadecimal.
      {{"/I0:0"},
       CLINK_INVALID_ID,
       "QVX8003:ERROR  Invalid id 0 specified.\n",
       {{0, free_unit}},
       0},
      {{"/I2:abcdef"}, 0, "", {{2, disc1_upper}}, 1},
      {{"/i2:0x42"}, 0, "", {{2, atlas}}, 1},
      {{"/I0:zz"}, CLINK_INVALID_ID, "QVX8003:ERROR  Invalid id zz specified.\n", {}, 0},
      {{"/I0:777"}, CLINK_INVALID_ID, "QVX8003:ERROR  Invalid id 777 specified.\n", {}, 0},
      // By position.
      {{"/P3:1,1"}, 0, "", {{3, atlas}}, 1},
      {{"/p0: 1, 1"}, 0, "", {{0, atlas}}, 1},
      {{"/P0:1"},
       CLINK_MISSING_PARAMETER,
       "QVX8008:ERROR  Missing or invalid parameter in command:P0:1\n",
       {{0, free_unit}},
       0},
      {{"/P0:1,"},
       CLINK_MISSING_PARAMETER,
       "QVX8008:ERROR  Missing or invalid parameter in command:P0:1,\n",
       {},
       0},
      {{"/P0:1 ,1"},
       CLINK_MISSING_PARAMETER,
       "QVX8008:ERROR  Missing or invalid parameter in command:P0:1 ,1\n",
       {},
       0},
      {{"/P0:0,9"},
       CLINK_INVALID_DRIVE,
       "QVX8011:ERROR  Invalid drive number in command: P0:0,9\n",
       {{0, free_unit}},
       0},
      {{"/P0:1,9"},
       CLINK_INVALID_DRIVE,
       "QVX8011:ERROR  Invalid drive number in command: P0:1,9\n",
       {},
       0},
      {{"/P0:1,2"},
       CLINK_INVALID_DRIVE,
       "QVX8011:ERROR  Invalid drive number in command: P0:1,2\n",
       {},
       0},
      {{"/P0:2,0"},
       CLINK_INVALID_SERVER,
       "QVX8010:ERROR  Invalid server number in command: P0:2,0\n",
       {},
       0},
      {{"/P0:-1,0"},
       CLINK_INVALID_SERVER,
       "QVX8010:ERROR  Invalid server number in command: P0:-1,0\n",
       {},
       0},
      // Unit numbers.
      {{"/N4:DISC1"}, CLINK_INVALID_UNIT, "QVX8004:ERROR  Invalid drive 4 specified.\n", {}, 0},
      {{"/N12:DISC1"}, CLINK_INVALID_UNIT, "QVX8004:ERROR  Invalid drive 12 specified.\n", {}, 0},
      {{"/N"},
       CLINK_INVALID_PARAMETER,
       "QVX8005:ERROR  Invalid parameter \"/N\" specified.\n",
       {},
       0},
      {{"/Px:1,1"},
       CLINK_INVALID_PARAMETER,
       "QVX8005:ERROR  Invalid parameter \"/Px:1,1\" specified.\n",
       {},
       0},
      // Several in one argument, several arguments; the first error stops
      // the list and what was done before it stays.
      {{"/N0:DISC1/P1:0,0"}, 0, "", {{0, disc1_upper}, {1, encyclo}}, 2},
      {{"/N0:DISC1", "/N1:NOPE", "/N2:ATLAS"},
       CLINK_NAME_NOT_FOUND,
       "QVX800A:ERROR  Disc volume name: NOPE  Not Found\n",
       {{0, disc1_upper}, {2, free_unit}},
       1},
      // Options are skipped in the mount pass; nothing mounted is an error.
      {{"/O/R/D:X/S:5/?"},
       CLINK_NO_VOLUMES_GIVEN,
       "QVX8006:ERROR  No disk names and/or ids were specified.\n",
       {},
       0},
  };
  // Each case starts afresh, because mounts outlast a call: without it the units and MountCount of
  // one case would carry into the next.
  for (const Case& c : cases) {
    Start();
    // Put in each message below, since all cases fail at the same source lines.
    std::string what;
    for (const std::string& p : c.params) what += p + " ";
    // Emptied so that a message from an earlier case cannot be taken for this one's, and a success
    // can be checked to write none.
    ClinkErrorText[0] = '\0';
    EXPECT_EQ(Mount(c.params), c.result) << what;
    EXPECT_EQ(std::string(ClinkErrorText), c.result == 0 ? "" : c.text) << what;
    for (const auto& [u, want] : c.units) {
      const UnitBytes got = Unit(u);
      EXPECT_TRUE(got.server == want.server && got.drive == want.drive && got.id == want.id &&
                  got.name == want.name && got.assigned == want.assigned)
          << what << "unit " << u << "\ngot:  " << Describe(got) << "\nwant: " << Describe(want);
    }
    EXPECT_EQ(MountCount, c.mounts) << what;
  }
}

// An empty drive is still a valid position: "/P0:0,1" names slot 1, which has no disc, and it
// succeeds and counts as a mount.
TEST_F(ClinkMount, PositionOfAnEmptyDriveKeepsTheUnitsName) {
  Start();
  // The name is planted to show that it survives, and assigned starts at 0 so that its change to
  // kNone is seen.
  SetUnit(0, {kNone, kNone, kNoDisc, "OLDNAME", 0});
  EXPECT_EQ(Mount({"/P0:0,1"}), 0);
  const UnitBytes u = Unit(0);
  EXPECT_EQ(u.server, 0);
  EXPECT_EQ(u.drive, 1);
  EXPECT_EQ(u.id, kNoDisc);
  EXPECT_EQ(u.name, "OLDNAME");
  EXPECT_EQ(u.assigned, kNone);
  EXPECT_EQ(MountCount, 1);
}

TEST_F(ClinkMount, VolumeQueryPacketIsLaidOutAtItsOffsets) {
  Start();
  ASSERT_EQ(Mount({"/P0:1,1"}), 0);
  // The packet's address is a real-mode one, while mem() reads by physical address. The reply
  // pointer stored inside the packet stays in real-mode form, so it is compared unconverted.
  const uint32_t p = pc::RealToPhysical(DrvPacket());
  EXPECT_EQ(mem().Read16(p + 0), 0x0C);
  EXPECT_EQ(mem().Read16(p + 2), 0);
  EXPECT_EQ(mem().Read16(p + 4), 2);
  EXPECT_EQ(mem().Read16(p + 6), 1);
  EXPECT_EQ(mem().Read16(p + 8), 1);
  EXPECT_EQ(mem().Read32(p + 10), ClinkReplyBuffer());
  // Equal to the extent of the reply read below: the name begins at offset 6 and takes 33 bytes, 6
  // + 33 = 39.
  EXPECT_EQ(mem().Read16(p + 14), 39);
  // Only the lowest bit is checked; the others are left open.
  EXPECT_EQ(mem().Read16(p + 27) & 1, 1);
  const uint32_t reply = pc::RealToPhysical(ClinkReplyBuffer());
  EXPECT_EQ(mem().Read32(reply + 2), 0x42u);
  EXPECT_EQ(mem().ReadString(reply + 6, 33), "ATLAS");
  // The search made requests too, so only the last one belongs to this mount.
  const pc::tavix::Request& last = driver().requests().back();
  EXPECT_EQ(last.code, 0x0C);
  EXPECT_EQ(last.server, 1);
  EXPECT_EQ(last.drive, 1);
}

TEST_F(ClinkMount, LaterCallsRematchUnitsAndNeedNoMountToken) {
  Start();
  ASSERT_EQ(Mount({"/N0:ATLAS", "/N1:ENCYCLO"}), 0);
  ASSERT_EQ(MountCount, 2);
  // The disc of unit 1's drive is changed; the next call finds the new
  // one, and a call with no mount token after a mount is fine.
  driver().SetDisc(0, 0, pc::tavix::Disc{"NEWDISC", 0x777, false});
  testing::internal::CaptureStdout();
  // Succeeds because two units are mounted already; on a first call the lack of a mount token
  // gives CLINK_NO_VOLUMES_GIVEN. "/O" passes silently and "/Q" is warned of once, not twice as on
  // a first call.
  EXPECT_EQ(Mount({"/O", "/Q"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ignoring unknown Parameter: /Q.\n");
  // Unit 1 was mounted by the name ENCYCLO, yet it follows its drive (0,0) and takes whatever disc
  // is there now.
  EXPECT_EQ(Unit(1).name, "NEWDISC");
  EXPECT_EQ(Unit(1).id, 0x777u);
  EXPECT_EQ(Unit(0).name, "ATLAS");
  // Taken out of the drive: the unit keeps its place and loses its disc.
  driver().SetDisc(0, 0, std::nullopt);
  EXPECT_EQ(ClinkRun(0, nullptr, 0, 1), 0);
  EXPECT_EQ(Unit(1).server, 0);
  EXPECT_EQ(Unit(1).id, kNoDisc);
  // A unit whose disc is gone still counts as mounted.
  EXPECT_EQ(MountCount, 2);
}

TEST_F(ClinkMount, CallWithoutMountFlagMountsNothing) {
  Start();
  // The second argument is the mount flag. With 0 a valid token is passed over without an error,
  // and the unit stays free.
  EXPECT_EQ(Mount({"/N0:ATLAS"}, 0), 0);
  EXPECT_EQ(Unit(0).server, kNone);
  EXPECT_EQ(MountCount, 0);
}

TEST_F(ClinkMount, MountWithoutVolumeTableMountsNothing) {
  // No search follows, so there is no volume table. The name is then not looked up at all: the
  // result is 0, not CLINK_NAME_NOT_FOUND.
  Boot();
  EXPECT_EQ(Mount({"/N0:ENCYCLO"}), 0);
  EXPECT_EQ(Unit(0).server, kNone);
  EXPECT_EQ(MountCount, 0);
}

TEST_F(ClinkMount, UnknownTokensOfAFirstCallAreWarnedInBothPasses) {
  Boot();
  // The slots start blank, so the ENCYCLO found in slot 0 at the end was put there by the call
  // itself, even though that call returns an error.
  table_.assign(8, ClinkVolume{});
  VolumeTable = table_.data();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Mount({"/Xa/Yb"}), CLINK_NO_VOLUMES_GIVEN);
  // One argument holds two tokens, each with its own warning. Expecting the pair repeated, not
  // each line doubled, shows that a whole pass ends before the next begins.
  const std::string once = "Ignoring unknown Parameter: /Xa.\nIgnoring unknown Parameter: /Yb.\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), once + once);
  EXPECT_STREQ(table_[0].name, "ENCYCLO");
}

TEST_F(ClinkMount, LongParametersAreCutToFitTheMessage) {
  struct Case {
    std::string param;
    std::string begins;
    std::string ends;
  };
  // Long enough to overrun the message buffer in every case, so the parameter has to be cut.
  const std::string long_text(300, 'A');
  const Case cases[] = {
      {"/N0:" + long_text, "QVX800A:ERROR  Disc volume name: AAAA", "AAA  Not Found\n"},
      {"/I0:" + long_text, "QVX8003:ERROR  Invalid id AAAA", "AAA specified.\n"},
      {"/P0:" + long_text, "QVX8008:ERROR  Missing or invalid parameter in command:P0:AAAA",
       "AAA\n"},
      {"/N" + long_text, "QVX8005:ERROR  Invalid parameter \"/NAAAA", "AAA\" specified.\n"},
  };
  for (const Case& c : cases) {
    Start();
    EXPECT_NE(Mount({c.param}), 0) << c.begins;
    const std::string text = ClinkErrorText;
    // The message fills the array up to its terminating zero. The checks after it show that the
    // cut falls within the parameter: the words before it and those after it, with the newline,
    // are whole.
    EXPECT_EQ(text.size(), sizeof ClinkErrorText - 1) << text;
    EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - c.ends.size()), c.ends) << text;
  }
}

}  // namespace
