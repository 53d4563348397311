// The path notations beneath NwDriveMap: splitting off a server, parsing
// into server, volume and directory with the dot rules, the mapping target,
// mapping one drive, and reporting a drive's mapping.
#include <gtest/gtest.h>

#include <string>

#include "netware/drive_map.h"
#include "netware/map_path.h"
#include "netware/nwconnect.h"
#include "netware/nwdos.h"
#include "netware/nwshell.h"
#include "tests/netware/drive_map_fixture.h"

namespace {

using map_test::MapStation;
using map_test::Options;

// Checks the path handling in layers: splitting off a server, parsing to server, volume and
// directory, building the mapping target, then mapping a drive and reading the mapping back.
// Drives are numbered from 0 for A, so 12 is M, 13 is N and 15 is P, and 0xFF as a base stands for
// no base drive. The functions may switch the preferred connection while they work, and the tests
// require it to be restored. This helper turns a drive's reported path into one comparable string,
// with failures marked.
std::string Mapping(char letter) {
  char text[NW_DRIVE_PATH_SIZE] = "x";
  return NwDrivePath(static_cast<uint8_t>(letter - 'A'), text) == 0
             ? text
             : "<none:" + std::string(text) + ">";
}

// Only a separator before the colon marks a server, and the first one counts: "A/B/SYS:X" gives A
// and leaves "B/SYS:X". A leading separator is dropped with an empty server name, and an overlong
// name is cut without changing where the rest begins.
TEST(NwSplitServer, TakesOffAServerBeforeTheColon) {
  struct Case {
    const char* path;
    const char* server;
    const char* rest;
  };
  // These strings have to outlive the table, which keeps only their c_str() pointers.
  const std::string long_server(60, 'S');
  const std::string long_path = long_server + "/SYS:";
  const Case cases[] = {
      {"FS1/SYS:APPS", "FS1", "SYS:APPS"},
      {"fs1\\SYS:", "fs1", "SYS:"},
      {"SYS:APPS/WORD", "", "SYS:APPS/WORD"},
      {"APPS\\WORD", "", "APPS\\WORD"},
      {"C:\\DOS", "", "C:\\DOS"},
      {"/SYS:X", "", "SYS:X"},
      {"A/B/SYS:X", "A", "B/SYS:X"},
      {long_path.c_str(), "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", "SYS:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char server[NW_MAP_SERVER_SIZE] = "x";
    EXPECT_STREQ(NwSplitServer(c.path, server), c.rest);
    EXPECT_STREQ(server, c.server);
    // The server buffer is optional; a null one must not change the rest that is returned.
    EXPECT_STREQ(NwSplitServer(c.path, nullptr), c.rest);
  }
}

// M is mapped to FS1/APPS:APPS/WORD, N to FS2/DATA:, the current drive is
// C: in \DOS.
class MapPaths : public ::testing::Test {
 protected:
  // Connection 1 is FS1 and connection 2 is FS2. A failing ASSERT in SetUp keeps the test body
  // from running with half the mappings.
  void SetUp() override {
    ASSERT_EQ(st_.ShellMap(1, 'M', "APPS:APPS/WORD"), 0);
    ASSERT_EQ(st_.ShellMap(2, 'N', "DATA:"), 0);
  }
  MapStation st_;
};

TEST_F(MapPaths, ParsePathGivesServerVolumeAndDirectory) {
  struct Case {
    const char* path;
    int16_t code;
    const char* server;
    const char* volume;
    const char* directory;
  };
  const std::string too_long = "SYS:" + std::string(260, 'D');
  // M stands in APPS/WORD, so ".." leads to APPS and "..." to the volume root; a further dot or
  // ".." stays at the root. A path that starts with a separator ignores the current directory and
  // keeps a leading slash in the result, "/TOOLS", while one counted from M has none. Letters
  // become upper case and separators become single slashes. An empty drive before the colon means
  // the current drive.
  const Case cases[] = {
      {"FS2/DATA:REPORTS\\2024", 0, "FS2", "DATA", "REPORTS/2024"},
      {"sys:public", 0, "FS1", "SYS", "PUBLIC"},
      {"SYS:\\PUBLIC", 0, "FS1", "SYS", "/PUBLIC"},
      {"M:..\\TOOLS", 0, "FS1", "APPS", "APPS/TOOLS"},
      {"M:...\\TOOLS", 0, "FS1", "APPS", "TOOLS"},
      {"M:....\\TOOLS", 0, "FS1", "APPS", "TOOLS"},
      {"M:..\\..\\..\\tools", 0, "FS1", "APPS", "TOOLS"},
      {"m:.\\x//y", 0, "FS1", "APPS", "APPS/WORD/X/Y"},
      {"M:", 0, "FS1", "APPS", "APPS/WORD"},
      {"M:\\TOOLS", 0, "FS1", "APPS", "/TOOLS"},
      {"N:REPORTS", 0, "FS2", "DATA", "REPORTS"},
      {"C:\\DOS", 0, "", "C", "/DOS"},
      {"C:UTIL", 0, "", "C", "/DOS/UTIL"},
      {"UTIL", 0, "", "C", "/DOS/UTIL"},
      {"..", 0, "", "C", "/"},
      {":\\X", 0, "", "C", "/X"},
      {"Q:X", 15, "", "", ""},  // a drive DOS does not have
      {"1:X", NW_MAP_BAD_DRIVE, "", "", ""},
      {too_long.c_str(), NW_MAP_INVALID_PATH, "", "", ""},
      {"ABCDEFGHIJKLMNOPQ:X", NW_MAP_INVALID_PATH, "", "", ""},  // 17 characters of volume
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char server[NW_MAP_SERVER_SIZE] = "x";
    char volume[NW_MAP_VOLUME_SIZE] = "x";
    char directory[NW_DRIVE_PATH_SIZE] = "x";
    // On failure the three outputs must be empty strings, so a caller cannot pick up a half-parsed
    // path.
    EXPECT_EQ(NwParsePath(c.path, server, volume, directory), c.code);
    EXPECT_STREQ(server, c.server);
    EXPECT_STREQ(volume, c.volume);
    EXPECT_STREQ(directory, c.directory);
    EXPECT_EQ(NwPreferredGet(), 0) << "the preferred connection is as it was";
  }
}

TEST_F(MapPaths, FullPathIsVolumeColonDirectory) {
  struct Case {
    const char* path;
    int16_t code;
    const char* full;
  };
  // APPS/WORD, a slash and 245 characters make 255; "APPS:" in front brings it to 260.
  const std::string deep = "M:" + std::string(245, 'x');  // fits as a directory, not after "APPS:"
  const Case cases[] = {
      {"N:REPORTS", 0, "DATA:REPORTS"},
      {"FS1/SYS:PUBLIC\\LOGIN", 0, "SYS:PUBLIC/LOGIN"},
      {"C:\\DOS", 0, "C:/DOS"},
      {deep.c_str(), NW_MAP_INVALID_PATH, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[NW_DRIVE_PATH_SIZE] = "x";
    EXPECT_EQ(NwFullPath(c.path, out), c.code);
    EXPECT_STREQ(out, c.full);
  }
}

TEST_F(MapPaths, MapTargetNamesTheConnectionsServer) {
  struct Case {
    uint16_t connection;
    // With a base drive, the path is appended to that drive's mapping with one backslash, whether
    // or not it begins with one. Without a base, a path that names no drive is taken from the
    // current DOS directory, so "UTIL" gives C:\DOS\UTIL.
    uint8_t base;
    const char* path;
    int16_t code;
    const char* target;
  };
  const Case cases[] = {
      {1, 0xFF, "APPS:WORD", 0, "FS1/APPS:WORD"},   {2, 0xFF, "DATA:", 0, "FS2/DATA:"},
      {1, 12, "SUB", 0, "FS1/APPS:APPS/WORD\\SUB"}, {1, 12, "\\SUB", 0, "FS1/APPS:APPS/WORD\\SUB"},
      {1, 0xFF, "UTIL", 0, "C:\\DOS\\UTIL"},        {1, 0xFF, "C:\\DOS", 0, "C:/DOS"},
      {1, 16, "X", NW_MAP_NO_DIRECTORY, ""},        {1, 0xFF, "Q:X", 15, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[NW_DRIVE_PATH_SIZE] = "x";
    EXPECT_EQ(NwMapTarget(c.connection, c.base, c.path, out), c.code);
    EXPECT_STREQ(out, c.target);
  }
}

TEST(NwDriveMapPath, MapsOneDrive) {
  struct Case {
    const char* what;
    uint8_t drive;
    uint8_t base;
    const char* path;
    uint8_t permanent;
    int16_t code;
    char letter;  // the drive looked at afterwards
    uint8_t flags;
    const char* mapping;  // its NwDrivePath text
  };
  const std::string too_long = "FS1/SYS:" + std::string(250, 'D');
  // The refused cases also check that nothing changed: P is still free and C still in \DOS. Base
  // 13 is on FS2, so a path naming FS1 must not be joined to it. Drive and base are limited to 0
  // to 31, apart from 0xFF as base.
  const Case cases[] = {
      {"a named server", 15, 0xFF, "FS1/SYS:PUBLIC", 1, 0, 'P', NW_DRIVE_PERMANENT,
       "FS1/SYS:PUBLIC"},
      {"temporary", 15, 0xFF, "FS2/DATA:REPORTS", 0, 0, 'P', NW_DRIVE_TEMPORARY,
       "FS2/DATA:REPORTS"},
      {"relative to a base drive's handle", 15, 0xFF, "M:..", 1, 0, 'P', NW_DRIVE_PERMANENT,
       "FS1/APPS:APPS"},
      {"relative to the base given", 15, 12, "..\\TOOLS", 1, 0, 'P', NW_DRIVE_PERMANENT,
       "FS1/APPS:APPS/TOOLS"},
      {"a base on another server is not used", 15, 13, "FS1/SYS:LOGIN", 1, 0, 'P',
       NW_DRIVE_PERMANENT, "FS1/SYS:LOGIN"},
      {"a server that is not attached", 15, 0xFF, "FS3/SYS:", 1, NW_MAP_SERVER_NOT_ATTACHED, 'P',
       NW_DRIVE_FREE, "<none:>"},
      {"an unknown server", 15, 0xFF, "NOBODY/SYS:", 1, 0xFC, 'P', NW_DRIVE_FREE, "<none:>"},
      {"a local drive's directory", 2, 0xFF, "C:\\DOS\\UTIL", 1, 0, 'C', NW_DRIVE_LOCAL,
       "C:\\DOS\\UTIL"},
      {"a local drive without a drive in the path", 2, 0xFF, "\\DOS\\UTIL", 1, 0, 'C',
       NW_DRIVE_LOCAL, "C:\\DOS\\UTIL"},
      {"a missing local directory", 2, 0xFF, "C:\\NONE", 1, NW_MAP_NO_DIRECTORY, 'C',
       NW_DRIVE_LOCAL, "C:\\DOS"},
      {"a local directory for another drive", 15, 0xFF, "C:\\DOS", 1, NW_MAP_LOCAL_ON_LOCAL, 'P',
       NW_DRIVE_FREE, "<none:>"},
      {"drive 32", 32, 0xFF, "FS1/SYS:", 1, NW_MAP_BAD_DRIVE, 'P', NW_DRIVE_FREE, "<none:>"},
      {"base 32", 15, 32, "FS1/SYS:", 1, NW_MAP_BAD_DRIVE, 'P', NW_DRIVE_FREE, "<none:>"},
      {"a path the shell cannot take", 15, 0xFF, too_long.c_str(), 1, NW_MAP_INVALID_PATH, 'P',
       NW_DRIVE_FREE, "<none:>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new station for each case keeps P free at the start, whatever the case before did to it.
    MapStation st;
    ASSERT_EQ(st.ShellMap(1, 'M', "APPS:APPS/WORD"), 0);
    ASSERT_EQ(st.ShellMap(2, 'N', "DATA:"), 0);
    // Connection 2 is preferred on purpose: most paths here lead to FS1, so a call that switched
    // connections and did not switch back is noticed below.
    NwPreferredSet(2);
    EXPECT_EQ(NwDriveMapPath(c.drive, c.base, c.path, c.permanent), c.code);
    EXPECT_EQ(NwDriveInfo(static_cast<uint8_t>(c.letter - 'A'), nullptr, nullptr), c.flags);
    EXPECT_EQ(Mapping(c.letter), c.mapping);
    EXPECT_EQ(NwPreferredGet(), 2);
  }
}

// Mapping a drive again frees the handle it held: the program frees a
// temporary one or one on another connection, the shell a permanent one
// on the same connection. Either way no handle is left behind.
TEST(NwDriveMapPath, ARemappedDriveLeavesNoHandleBehind) {
  struct Case {
    const char* what;
    uint16_t old_connection;
    bool old_permanent;
    const char* path;
  };
  const Case cases[] = {
      {"temporary, same connection", 1, false, "FS1/SYS:PUBLIC"},
      {"permanent, same connection", 1, true, "FS1/SYS:PUBLIC"},
      {"permanent, other connection", 2, true, "FS1/SYS:PUBLIC"},
      {"temporary, other connection", 2, false, "FS1/SYS:PUBLIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapStation st;
    ASSERT_EQ(st.ShellMap(1, 'M', "APPS:APPS/WORD"), 0);
    ASSERT_EQ(st.ShellMap(2, 'N', "DATA:"), 0);
    ASSERT_EQ(st.ShellMap(c.old_connection, 'P',
                          c.old_connection == 1 ? "SYS:LOGIN" : "DATA:REPORTS", c.old_permanent),
              0);
    uint8_t old_handle = 0;
    // The handle must be read before the remapping, since afterwards the drive reports its new
    // one.
    NwDriveInfo(15, nullptr, &old_handle);
    ASSERT_EQ(NwDriveMapPath(15, 0xFF, c.path, 1), 0);
    uint16_t connection = 0;
    EXPECT_EQ(NwDriveInfo(15, &connection, nullptr), NW_DRIVE_PERMANENT);
    EXPECT_EQ(connection, 1);
    // Handle numbers belong to a connection, so the old one has to be looked up on the server that
    // issued it; on the other server the same number could be a different directory.
    NwPreferredSet(c.old_connection);
    char path[256];
    EXPECT_EQ(NwDirPath(old_handle, path), 0x9B) << "the old handle is gone";
    // The preference is cleared again so that the mappings below are read without it.
    NwPreferredSet(0);
    EXPECT_EQ(Mapping('P'), "FS1/SYS:PUBLIC");
    EXPECT_EQ(Mapping('M'), "FS1/APPS:APPS/WORD") << "other drives keep theirs";
    EXPECT_EQ(Mapping('N'), "FS2/DATA:");
  }
}

TEST_F(MapPaths, DrivePathReportsEveryKindOfDrive) {
  // N was mapped to the root of DATA:, so REPORTS in its reported path can come only from this
  // change made through DOS.
  ASSERT_EQ(DosChdir("N:\\REPORTS"), 0);
  struct Case {
    uint8_t drive;
    int16_t code;
    const char* text;
  };
  const Case cases[] = {
      {12, 0, "FS1/APPS:APPS/WORD"},
      {13, 0, "FS2/DATA:REPORTS"},  // the directory changed through DOS
      {2, 0, "C:\\DOS"},
      {16, -1, ""},  // no drive: the caller writes no restore mapping
      {0, -1, ""},   // a local letter DOS does not have
      {40, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.drive));
    char out[NW_DRIVE_PATH_SIZE] = "x";
    EXPECT_EQ(NwDrivePath(c.drive, out), c.code);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(NwDrivePath, ServersBeforeVersionTwoAreAskedThroughDos) {
  Options options;
  // The version has to be set before the station is built from the options.
  options.fs1_version = "1.50";
  MapStation st(options);
  ASSERT_EQ(st.ShellMap(1, 'M', "APPS:APPS/WORD"), 0);
  char out[NW_DRIVE_PATH_SIZE];
  ASSERT_EQ(NwDrivePath(12, out), 0);
  // For such a server the answer has the DOS form, with the drive letter and backslashes, in place
  // of server and volume.
  EXPECT_STREQ(out, "M:\\APPS\\WORD");
}

}  // namespace
