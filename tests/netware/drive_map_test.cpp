// NwDriveMap as a whole: the shell's drive table, PATH in the command
// interpreter's environment and the shell's search drive vector kept in
// step, the letter it chooses, its result codes, and what a failure leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netware/drive_map.h"
#include "netware/master_env.h"
#include "netware/nwconnect.h"
#include "netware/nwdos.h"
#include "netware/nwshell.h"
#include "tests/netware/drive_map_fixture.h"

namespace {

using map_test::MapStation;
using map_test::Options;

std::string Mapping(char letter) {
  char text[NW_DRIVE_PATH_SIZE] = "x";
  return NwDrivePath(static_cast<uint8_t>(letter - 'A'), text) == 0
             ? text
             : "<none:" + std::string(text) + ">";
}

// Returns the whole flag byte, so a comparison also catches an unexpected extra bit. The null
// pointers decline the connection and the third output.
uint8_t Flags(char letter) {
  return NwDriveInfo(static_cast<uint8_t>(letter - 'A'), nullptr, nullptr);
}

TEST(NwDriveMap, AppmenuLaunchMapsAPlainDriveOnTheServersConnection) {
  MapStation st;
  EXPECT_EQ(Mapping('F'), "<none:>") << "no mapping yet: -1 and an empty text";
  struct Case {
    const char* server;
    const char* path;
    char letter;
    uint16_t connection;
    const char* mapping;
  };
  const Case cases[] = {
      {"FS1", "APPS:", 'F', 1, "FS1/APPS:"},
      {"FS2", "DATA:", 'G', 2, "FS2/DATA:"},
      {"FS1", "SYS:PUBLIC", 'H', 1, "FS1/SYS:PUBLIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint16_t connection = 0;
    ASSERT_EQ(NwFindConnection(c.server, &connection), 0);
    // The letter is passed by address and may be written, so each call gets a variable of its own
    // instead of the constant table entry.
    char letter = c.letter;
    // Order 0 asks for a plain drive, one that is not entered in PATH.
    ASSERT_EQ(NwDriveMap(connection, 0xFF, c.path, NW_MAP_REPLACE, 0, &letter), 0);
    EXPECT_EQ(letter, c.letter);
    uint16_t on = 0;
    EXPECT_EQ(NwDriveInfo(static_cast<uint8_t>(c.letter - 'A'), &on, nullptr), NW_DRIVE_PERMANENT);
    EXPECT_EQ(on, c.connection);
    EXPECT_EQ(Mapping(c.letter), c.mapping);
  }
  EXPECT_EQ(st.Variable("PATH"), "C:\\DOS;C:\\") << "plain drives leave PATH as it was";
  EXPECT_EQ(NwPreferredGet(), 0) << "the preferred connection is given back";
}

// The edits of PATH for every kind of call. K and M are search drives
// (mapped to SYS: beforehand) where PATH lists them; the vector holds 7
// (H) before the call, so a case that does not edit PATH leaves it so.
TEST(NwDriveMap, PathAndSearchVectorFollowEveryMapping) {
  // In the rows, type 1 replaces, 2 inserts and 3 deletes. Order is the place in PATH counted from
  // 1, and 0 means a plain drive. A letter of 0 in a delete row leaves the drive to be found from
  // the PATH element at that place.
  struct Case {
    const char* what;
    const char* path_before;
    char letter;
    uint8_t type;
    uint16_t order;
    int16_t code;
    const char* path_after;   // the interpreter's PATH ("<absent>" when removed)
    // Drive numbers count from A as 0, so 10 is K and 13 is N. They follow PATH order and leave
    // out local directories: "C:\DOS;N:.;K:.;C:\" gives {13, 10}.
    std::vector<int> vector;  // the shell's search drives afterwards
    char letter_after;
    uint8_t flags_after;  // of letter_after
  };
  // A drive already in PATH is taken out before it is put in again. With "K:.;C:\DOS;C:\" and K
  // inserted at 3, two elements remain after the removal, so place 3 is the end. Places past the
  // end are cut back when mapping, while a delete there fails with NW_MAP_NO_SEARCH_DRIVE.
  const Case cases[] = {
      {"M already search drive 3 becomes a plain drive",
       "C:\\DOS;K:.;M:.;C:\\",
       'M',
       1,
       0,
       0,
       "C:\\DOS;K:.;C:\\",
       {10},
       'M',
       NW_DRIVE_PERMANENT},
      {"order 5 with three elements appends as 4, insert as replace",
       "C:\\DOS;K:.;C:\\",
       'N',
       2,
       5,
       0,
       "C:\\DOS;K:.;C:\\;N:.",
       {10, 13},
       'N',
       NW_DRIVE_PERMANENT},
      {"insert at 2 moves the rest on",
       "C:\\DOS;K:.;C:\\",
       'N',
       2,
       2,
       0,
       "C:\\DOS;N:.;K:.;C:\\",
       {13, 10},
       'N',
       NW_DRIVE_PERMANENT},
      {"replace at 2 takes the element's place",
       "C:\\DOS;K:.;C:\\",
       'N',
       1,
       2,
       0,
       "C:\\DOS;N:.;C:\\",
       {13},
       'N',
       NW_DRIVE_PERMANENT},
      {"a search drive moved to another place",
       "K:.;C:\\DOS;C:\\",
       'K',
       2,
       3,
       0,
       "C:\\DOS;C:\\;K:.",
       {10},
       'K',
       NW_DRIVE_PERMANENT},
      {"another map type counts as replace",
       "C:\\DOS;K:.;C:\\",
       'N',
       9,
       2,
       0,
       "C:\\DOS;N:.;C:\\",
       {13},
       'N',
       NW_DRIVE_PERMANENT},
      {"deleting search drive 2 frees its drive",
       "C:\\DOS;K:.;C:\\",
       0,
       3,
       2,
       0,
       "C:\\DOS;C:\\",
       {},
       'K',
       NW_DRIVE_FREE},
      {"deleting the only element removes PATH",
       "M:.",
       0,
       3,
       1,
       0,
       "<absent>",
       {},
       'M',
       NW_DRIVE_FREE},
      {"deleting search drive 5 of three",
       "C:\\DOS;K:.;C:\\",
       0,
       3,
       5,
       NW_MAP_NO_SEARCH_DRIVE,
       "C:\\DOS;K:.;C:\\",
       {7},
       'K',
       NW_DRIVE_PERMANENT},
      {"deleting a local search drive",
       "C:\\DOS;K:.",
       0,
       3,
       1,
       NW_MAP_NOT_NETWORK_DRIVE,
       "C:\\DOS;K:.",
       {7},
       'K',
       NW_DRIVE_PERMANENT},
      {"deleting a plain drive that is free",
       "C:\\DOS",
       'Q',
       3,
       0,
       NW_MAP_NOT_NETWORK_DRIVE,
       "C:\\DOS",
       {7},
       'Q',
       NW_DRIVE_FREE},
      {"deleting a plain drive", "C:\\DOS", 'K', 3, 0, 0, "C:\\DOS", {7}, 'K', NW_DRIVE_FREE},
      {"a letter in lower case in PATH is not the drive's",
       "m:.;C:\\",
       'M',
       1,
       0,
       0,
       "m:.;C:\\",
       {7},
       'M',
       NW_DRIVE_PERMANENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.environment = {"COMSPEC=C:\\COMMAND.COM", std::string("PATH=") + c.path_before};
    // Each row needs its own station, because a call changes the drive table, PATH and the vector
    // together and the next row would inherit all three.
    MapStation st(options);
    ASSERT_EQ(st.ShellMap(1, 'K', "SYS:"), 0);
    ASSERT_EQ(st.ShellMap(1, 'M', "SYS:"), 0);
    st.net().SetSearchVector({7});
    char letter = c.letter;
    // Delete rows pass the same path although they map nothing, which keeps one call for the whole
    // table.
    EXPECT_EQ(NwDriveMap(1, 0xFF, "APPS:TOOLS", c.type, c.order, &letter), c.code);
    EXPECT_EQ(st.Variable("PATH"), c.path_after);
    EXPECT_EQ(st.Vector(), c.vector);
    EXPECT_EQ(Flags(c.letter_after), c.flags_after);
    // The letter and the mapping are compared just for calls that succeed. Failing rows are
    // covered by PATH, the vector and the flags above.
    if (c.code == 0 && c.type != NW_MAP_DELETE) {
      EXPECT_EQ(letter, c.letter_after);
      EXPECT_EQ(Mapping(c.letter_after), "FS1/APPS:TOOLS");
    }
    if (c.code == 0 && c.type == NW_MAP_DELETE) {
      EXPECT_EQ(letter, c.letter_after) << "the deleted drive is given back";
      // Checks DOS as well as the shell, since a drive freed in the shell's table alone could
      // still be reached by programs.
      EXPECT_EQ(st.dos().drive(static_cast<uint8_t>(c.letter_after - 'A')), nullptr)
          << "its DOS drive is gone";
    }
  }
}

// A letter of 0 asks for a choice, made from Z downwards and ending above the local drives. With 5
// local drives, A to E are out of bounds; with 11, A to K are, so L is the last candidate. It is
// chosen when M to Z are taken, and once L is taken too the call fails.
TEST(NwDriveMap, ChoosesTheHighestFreeLetterAboveTheLocalDrives) {
  struct Case {
    int local_drives;
    const char* in_use;  // letters mapped beforehand
    uint8_t type;
    int16_t code;
    char chosen;
  };
  const Case cases[] = {
      {5, "", 1, 0, 'Z'},
      {5, "ZY", 2, 0, 'X'},
      {11, "LMNOPQRSTUVWXYZ", 1, NW_MAP_NO_FREE_DRIVE, 0},
      {11, "MNOPQRSTUVWXYZ", 1, 0, 'L'},
      {5, "", 3, NW_MAP_NOT_NETWORK_DRIVE, 0},  // a delete never chooses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.local_drives) + " local, in use: " + c.in_use);
    Options options;
    options.local_drives = c.local_drives;
    MapStation st(options);
    // Mapped through the shell directly, so the occupied letters do not depend on the function
    // under test.
    for (const char* l = c.in_use; *l != '\0'; ++l) ASSERT_EQ(st.ShellMap(1, *l, "SYS:"), 0);
    char letter = 0;
    EXPECT_EQ(NwDriveMap(1, 0xFF, "APPS:", c.type, 0, &letter), c.code);
    // On failure the variable keeps the 0 it came in with.
    EXPECT_EQ(letter, c.chosen);
    if (c.code == 0) {
      EXPECT_EQ(Mapping(c.chosen), "FS1/APPS:");
    }
  }
}

// M starts as a network drive that PATH also lists, so a failed call has a mapping, a PATH entry
// and a preferred connection it could damage. The checks are the same for each row, even where the
// call names another letter.
TEST(NwDriveMap, FailuresLeaveTheDriveAsItWas) {
  struct Case {
    const char* what;
    uint16_t connection;
    const char* path;
    char letter;
    int16_t code;
  };
  const Case cases[] = {
      {"no such directory", 1, "APPS:NOWHERE", 'M', 0x9C},
      {"no such volume", 1, "NOVOL:", 'M', 0x98},
      {"the volume is on another server", 2, "APPS:", 'M', 0x98},
      {"a local directory on another drive", 1, "C:\\DOS", 'M', NW_MAP_LOCAL_ON_LOCAL},
      {"a local directory that is missing", 1, "C:\\NOWHERE", 'C', NW_MAP_NO_DIRECTORY},
      {"a letter that names no drive", 1, "APPS:", 'a', NW_MAP_BAD_DRIVE},
      {"relative to a drive with no directory", 1, "Q:X", 'M', 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options options;
    options.environment = {"PATH=C:\\DOS;M:."};
    MapStation st(options);
    ASSERT_EQ(st.ShellMap(1, 'M', "APPS:APPS/WORD"), 0);
    // Most rows map on connection 1. Choosing 2 here exposes a call that leaves its own connection
    // as the preferred one.
    NwPreferredSet(2);
    char letter = c.letter;
    EXPECT_EQ(NwDriveMap(c.connection, 0xFF, c.path, NW_MAP_REPLACE, 0, &letter), c.code);
    EXPECT_EQ(Mapping('M'), "FS1/APPS:APPS/WORD");
    EXPECT_EQ(st.Variable("PATH"), "C:\\DOS;M:.") << "PATH is written only on success";
    EXPECT_EQ(NwPreferredGet(), 2) << "the preferred connection is given back on failure too";
    char cwd[64];
    // Drive 2 is C. The text comes back without drive letter or leading backslash, hence "DOS";
    // the row that names C would show a change here.
    ASSERT_EQ(DosGetCwd(2, cwd), 0);
    EXPECT_STREQ(cwd, "DOS");
  }
}

// Shows the order of work inside a call: PATH is edited in a copy and the vector set from it, then
// the drive is mapped, and PATH is written back last. A mapping that fails in between leaves the
// two out of step: the vector holds just K (10) while PATH still lists M.
TEST(NwDriveMap, TheSearchVectorShowsAnEditMadeBeforeAFailure) {
  Options options;
  options.environment = {"PATH=K:.;M:."};
  MapStation st(options);
  ASSERT_EQ(st.ShellMap(1, 'K', "SYS:"), 0);
  ASSERT_EQ(st.ShellMap(1, 'M', "SYS:"), 0);
  char letter = 'M';
  EXPECT_EQ(NwDriveMap(1, 0xFF, "APPS:NOWHERE", NW_MAP_REPLACE, 0, &letter), 0x9C);
  EXPECT_EQ(st.Vector(), std::vector<int>({10})) << "M left the vector when it left the PATH copy";
  EXPECT_EQ(st.Variable("PATH"), "K:.;M:.");
}

TEST(NwDriveMap, LocalDrivesAreMappedByChangingTheirDirectory) {
  MapStation st;
  char letter = 'C';
  // The path must lie on the drive being mapped. C:\DOS on letter M gives NW_MAP_LOCAL_ON_LOCAL in
  // the failure table above.
  ASSERT_EQ(NwDriveMap(1, 0xFF, "C:\\DOS\\UTIL", NW_MAP_REPLACE, 0, &letter), 0);
  EXPECT_EQ(Flags('C'), NW_DRIVE_LOCAL);
  EXPECT_EQ(Mapping('C'), "C:\\DOS\\UTIL");
  // A relative path is taken from the base drive's mapping.
  ASSERT_EQ(NwDriveMap(1, 2, "..", NW_MAP_REPLACE, 0, &letter), 0);
  EXPECT_EQ(Mapping('C'), "C:\\DOS");
}

// The text NwDrivePath gives is one NwDriveMap takes back, on the
// connection of its server: a restore line made from it restores.
TEST(NwDriveMap, TheReportedMappingMapsTheDriveBack) {
  MapStation st;
  struct Case {
    char letter;
    uint16_t connection;
    const char* path;
  };
  const Case cases[] = {
      {'M', 2, "DATA:REPORTS"}, {'N', 1, "SYS:PUBLIC"}, {'C', 1, "C:\\DOS\\UTIL"}};
  // For M the text read back is "FS2/DATA:REPORTS", server name included. The drive is then moved
  // to APPS: on connection 1, so restoring it has to bring back the server as well as the
  // directory. One station serves all rows because each uses a different letter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char letter = c.letter;
    ASSERT_EQ(NwDriveMap(c.connection, 0xFF, c.path, NW_MAP_REPLACE, 0, &letter), 0);
    const std::string before = Mapping(c.letter);
    // C is local and can just change directory, so it is moved to its root instead of to a volume.
    ASSERT_EQ(
        NwDriveMap(1, 0xFF, c.letter == 'C' ? "C:\\" : "APPS:TOOLS", NW_MAP_REPLACE, 0, &letter),
        0);
    // If the drive had not moved, the comparison after the restore would hold without a restore.
    ASSERT_NE(Mapping(c.letter), before);
    ASSERT_EQ(NwDriveMap(c.connection, 0xFF, before.c_str(), NW_MAP_REPLACE, 0, &letter), 0);
    EXPECT_EQ(Mapping(c.letter), before);
  }
}

// appmenu sets menufile in the interpreter's environment before it maps;
// each mapping writes PATH back from a fresh copy and so keeps it.
TEST(NwDriveMap, VariablesSetBetweenTwoMappingsSurvive) {
  Options options;
  options.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;K:.;M:.;C:\\"};
  MapStation st(options);
  ASSERT_EQ(st.ShellMap(1, 'K', "SYS:"), 0);
  ASSERT_EQ(st.ShellMap(1, 'M', "SYS:"), 0);
  char letter = 'M';
  // M becomes a plain drive and so leaves PATH, which makes this call rewrite the environment
  // before the new variable is added.
  ASSERT_EQ(NwDriveMap(1, 0xFF, "APPS:", NW_MAP_REPLACE, 0, &letter), 0);
  EXPECT_EQ(st.Variable("PATH"), "C:\\DOS;K:.;C:\\");
  st.PutVariable("MENUFILE=C:\\FNA12345");
  letter = 'N';
  // Inserting at 1 puts N in front of C:\DOS. Had the call reused a copy from the first mapping,
  // MENUFILE would be lost when PATH is written back.
  ASSERT_EQ(NwDriveMap(2, 0xFF, "DATA:", NW_MAP_INSERT, 1, &letter), 0);
  EXPECT_EQ(st.Variable("MENUFILE"), "C:\\FNA12345");
  EXPECT_EQ(st.Variable("PATH"), "N:.;C:\\DOS;K:.;C:\\");
  EXPECT_EQ(st.Variable("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(st.Vector(), std::vector<int>({13, 10}));
}

// Inserting "N:.;" adds 4 bytes, which makes 68 for a block of 64, so the old environment stays.
// The call still returns 0: its result tells that the drive is mapped, not that PATH was updated.
TEST(NwDriveMap, APathThatNoLongerFitsIsNotWrittenButTheDriveIsMapped) {
  // 23 + 27 + 13 bytes of variables and the final NUL fill the 64 bytes.
  Options options;
  options.environment_size = 64;
  options.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\UTIL;C:\\BIN",
                         "X=1234567890"};
  MapStation st(options);
  char letter = 'N';
  EXPECT_EQ(NwDriveMap(1, 0xFF, "APPS:", NW_MAP_INSERT, 1, &letter), 0);
  EXPECT_EQ(Mapping('N'), "FS1/APPS:");
  // Compares the full list, so a partial write that damaged the variable behind PATH would show
  // too.
  EXPECT_EQ(st.Environment(), options.environment);
  EXPECT_EQ(st.Vector(), std::vector<int>({13})) << "the vector was set at the edit";
}

TEST(NwDriveMap, NoMemoryForTheCopies) {
  struct Case {
    long failing_allocation;  // 1: the environment copy, 2: the PATH copy
    int16_t code;
  };
  for (const Case& c : {Case{1, NW_MAP_NO_ENV_MEMORY}, Case{2, NW_MAP_NO_PATH_MEMORY}}) {
    SCOPED_TRACE(c.failing_allocation);
    MapStation st;
    // Armed after the station has been built and right before the call, so the count starts with
    // the call's own allocations.
    drive_map_testing::fail_allocation_after(c.failing_allocation);
    char letter = 'M';
    EXPECT_EQ(NwDriveMap(1, 0xFF, "APPS:", NW_MAP_REPLACE, 0, &letter), c.code);
    // The setting outlives the call, so it is switched off before anything else runs. The check
    // above is an EXPECT and not an ASSERT, so a mismatch there still reaches this line.
    drive_map_testing::fail_allocation_after(0);
    // Both copies are made before the drive is touched, so running out of memory leaves the letter
    // free and PATH as it was.
    EXPECT_EQ(Flags('M'), NW_DRIVE_FREE);
    EXPECT_EQ(st.Variable("PATH"), "C:\\DOS;C:\\");
  }
}

// The fixture attaches connections 1 and 2, so 6 is not in use. The call does not fail but falls
// back, and the drive lands on FS1.
TEST(NwDriveMap, AConnectionNotInUseMeansTheDefaultOne) {
  MapStation st;
  char letter = 'M';
  ASSERT_EQ(NwDriveMap(6, 0xFF, "SYS:LOGIN", NW_MAP_REPLACE, 0, &letter), 0);
  uint16_t connection = 0;
  // Drive 12 is M.
  EXPECT_EQ(NwDriveInfo(12, &connection, nullptr), NW_DRIVE_PERMANENT);
  EXPECT_EQ(connection, NwDefaultGet());
  EXPECT_EQ(Mapping('M'), "FS1/SYS:LOGIN");
}

}  // namespace
