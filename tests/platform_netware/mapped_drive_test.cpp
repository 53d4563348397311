// Drives behind NetWare mappings as DOS sees them: files of a volume's
// host directory reached through the drive letter and back, a change of
// directory that the shell's handle follows, deleting and re-mapping, and
// mappings, PATH and search drives carried into the next run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netware/drive_map.h"
#include "netware/nwconnect.h"
#include "netware/nwdos.h"
#include "netware/nwshell.h"
#include "tests/netware/drive_map_fixture.h"

namespace {

using map_test::MapStation;
using map_test::Options;

std::string Mapping(char letter) {
  char text[NW_DRIVE_PATH_SIZE];
  return NwDrivePath(static_cast<uint8_t>(letter - 'A'), text) == 0 ? text : "<none>";
}

// NwDirPath takes no connection, so the handle is looked up on the preferred one. That is why the
// preferred connection is switched for the call and put back before returning, even when the call
// fails. A failure comes back as text, which lets a test compare it like a path.
std::string HandlePath(uint16_t connection, uint8_t handle) {
  const int16_t preferred = NwPreferredGet();
  NwPreferredSet(connection);
  char path[256];
  const int16_t code = NwDirPath(handle, path);
  NwPreferredSet(static_cast<uint16_t>(preferred));
  return code == 0 ? path : "<error " + std::to_string(code) + ">";
}

TEST(MappedDrive, FilesOfTheVolumeAreReachedThroughTheLetterAndBack) {
  MapStation st;
  char letter = 'M';
  ASSERT_EQ(NwDriveMap(1, 0xFF, "APPS:APPS/WORD", NW_MAP_REPLACE, 0, &letter), 0);
  struct Case {
    const char* host_file;  // written on the host ...
    const char* dos_name;   // ... read through DOS
  };
  // The drive's root is the volume's root, not the mapped directory. From APPS/WORD the third name
  // climbs two levels to the root and then goes down to apps/TOOLS/LIST.TXT. The second name shows
  // that case does not matter.
  const Case reads[] = {
      {"apps/APPS/WORD/README.TXT", "M:README.TXT"},
      {"apps/APPS/WORD/README.TXT", "m:\\apps\\word\\readme.txt"},
      {"apps/TOOLS/LIST.TXT", "M:..\\..\\TOOLS\\LIST.TXT"},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.dos_name);
    // The file is written after the drive was mapped, so DOS has to see changes made on the host
    // later. Its text holds its own host path, so reading a wrong file cannot pass.
    st.WriteHost(c.host_file, std::string("from the host: ") + c.host_file);
    EXPECT_EQ(MapStation::ReadDos(c.dos_name), std::string("from the host: ") + c.host_file);
  }
  const Case writes[] = {
      {"apps/APPS/WORD/OUT.TXT", "M:OUT.TXT"},
      {"apps/APPS/TOOLS/NEW.DAT", "M:\\APPS\\TOOLS\\NEW.DAT"},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.dos_name);
    ASSERT_TRUE(MapStation::WriteDos(c.dos_name, std::string("through DOS: ") + c.dos_name));
    EXPECT_EQ(st.ReadHost(c.host_file), std::string("through DOS: ") + c.dos_name);
  }
  // A database or /T: directory on a server drive: written, then read back.
  ASSERT_TRUE(MapStation::WriteDos("M:\\APPLFILE.DAT", "database"));
  EXPECT_EQ(st.ReadHost("apps/APPLFILE.DAT"), "database");
}

TEST(MappedDrive, TheHandleFollowsAChangeOfDirectory) {
  MapStation st;
  char letter = 'M';
  ASSERT_EQ(NwDriveMap(1, 0xFF, "APPS:APPS/WORD", NW_MAP_REPLACE, 0, &letter), 0);
  uint16_t connection = 0;
  uint8_t handle = 0;
  // Drive 12 is M:. Connection and handle are fetched once and used again after the change of
  // directory, which shows that the same handle moved rather than being replaced by a new one.
  ASSERT_EQ(NwDriveInfo(12, &connection, &handle), NW_DRIVE_PERMANENT);
  EXPECT_EQ(HandlePath(connection, handle), "APPS:APPS/WORD");
  ASSERT_EQ(DosChdir("M:..\\TOOLS"), 0);
  EXPECT_EQ(HandlePath(connection, handle), "APPS:APPS/TOOLS");
  EXPECT_EQ(Mapping('M'), "FS1/APPS:APPS/TOOLS");
  // A handle made relative to the drive's starts where the drive is now.
  ASSERT_EQ(NwDirHandleTemp(handle, "..", 'N', nullptr, nullptr), 0);
  EXPECT_EQ(Mapping('N'), "FS1/APPS:APPS");
  // At the volume's root nothing follows the colon in the mapping.
  ASSERT_EQ(DosChdir("M:\\"), 0);
  EXPECT_EQ(Mapping('M'), "FS1/APPS:");
}

TEST(MappedDrive, DeletingOrRemappingChangesTheDosDrive) {
  struct Case {
    const char* what;
    const char* second;  // "" deletes
    const char* file;    // read through M: afterwards
    const char* text;
  };
  // The second field picks the branch below: empty deletes, "FS3" is a server's name and not a
  // path, and anything else is a path on connection 1.
  const Case cases[] = {
      {"deleted: no DOS drive", "", "M:README.TXT", "<unreadable>"},
      {"to another volume", "SYS:PUBLIC", "M:LOGIN.TXT", "sys"},
      {"to a volume with no host directory", "FS3", "M:README.TXT", "<unreadable>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapStation st;
    st.WriteHost("apps/README.TXT", "apps");
    st.WriteHost("sys/PUBLIC/LOGIN.TXT", "sys");
    char letter = 'M';
    ASSERT_EQ(NwDriveMap(1, 0xFF, "APPS:", NW_MAP_REPLACE, 0, &letter), 0);
    // Proves the drive works first, so that "<unreadable>" afterwards can only come from the
    // change.
    ASSERT_EQ(MapStation::ReadDos("M:README.TXT"), "apps");
    if (std::string(c.second).empty()) {
      ASSERT_EQ(NwDriveMap(1, 0xFF, "", NW_MAP_DELETE, 0, &letter), 0);
      EXPECT_EQ(NwDriveInfo(12, nullptr, nullptr), NW_DRIVE_FREE);
    } else if (std::string(c.second) == "FS3") {
      // FS3 has to be attached before anything can be mapped on it; the call hands back the
      // connection that the mapping then needs.
      uint16_t fs3 = 0;
      ASSERT_EQ(NwAttachByName("FS3", &fs3), 0);
      ASSERT_EQ(NwDriveMap(fs3, 0xFF, "SYS:", NW_MAP_REPLACE, 0, &letter), 0);
      // The shell holds this mapping even though DOS gets no drive for it, as the last check of
      // the loop shows.
      EXPECT_EQ(Mapping('M'), "FS3/SYS:");
    } else {
      ASSERT_EQ(NwDriveMap(1, 0xFF, c.second, NW_MAP_REPLACE, 0, &letter), 0);
    }
    EXPECT_EQ(MapStation::ReadDos(c.file), c.text);
    // Both sides are conditions: DOS must lack drive M: in exactly those cases where the file
    // cannot be read.
    EXPECT_EQ(st.dos().drive(12) == nullptr, std::string(c.text) == "<unreadable>");
  }
}

TEST(MappedDrive, APermanentHandleReplacedOnItsConnectionIsReleasedByTheShell) {
  MapStation st;
  uint8_t first = 0;
  uint8_t second = 0;
  ASSERT_EQ(NwDirHandlePerm(0, "SYS:PUBLIC", 'M', &first, nullptr), 0);
  ASSERT_EQ(NwDirHandlePerm(0, "SYS:LOGIN", 'M', &second, nullptr), 0);
  // The numbers must differ, or the query for the first handle below would be answered by the
  // second.
  EXPECT_NE(first, second);
  EXPECT_EQ(HandlePath(1, first), "<error 155>") << "9Bh: no such handle";
  EXPECT_EQ(HandlePath(1, second), "SYS:LOGIN");
  // A temporary one stays until the program frees it.
  uint8_t temporary = 0;
  ASSERT_EQ(NwDirHandleTemp(0, "SYS:PUBLIC", 'N', &temporary, nullptr), 0);
  ASSERT_EQ(NwDirHandlePerm(0, "SYS:LOGIN", 'N', nullptr, nullptr), 0);
  EXPECT_EQ(HandlePath(1, temporary), "SYS:PUBLIC");
  // And one on another connection is that connection's.
  uint8_t other = 0;
  // The request for a handle goes to the preferred connection, so this one is made on connection
  // 2. Going back to 1 before mapping P: again puts the replacement on a different connection, and
  // the old handle stays valid.
  NwPreferredSet(2);
  ASSERT_EQ(NwDirHandlePerm(0, "DATA:", 'P', &other, nullptr), 0);
  NwPreferredSet(1);
  ASSERT_EQ(NwDirHandlePerm(0, "SYS:", 'P', nullptr, nullptr), 0);
  EXPECT_EQ(HandlePath(2, other), "DATA:");
}

TEST(MappedDrive, MappingsPathAndSearchDrivesOutliveTheRun) {
  Options options;
  options.keep_state = true;
  options.environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"};
  MapStation st(options);
  char m = 'M';
  ASSERT_EQ(NwDriveMap(1, 0xFF, "APPS:APPS/WORD", NW_MAP_REPLACE, 0, &m), 0);
  char s = 'S';
  // Inserting at search position 1 puts S: in front of the existing PATH, which gives
  // "S:.;C:\DOS", and enters drive 18 ('S' - 'A') in the search vector. M: was mapped without a
  // search position and appears in neither.
  ASSERT_EQ(NwDriveMap(2, 0xFF, "DATA:REPORTS", NW_MAP_INSERT, 1, &s), 0);
  ASSERT_TRUE(MapStation::WriteDos("M:FIRST.TXT", "written in the first run"));
  ASSERT_EQ(DosChdir("M:..\\TOOLS"), 0);

  // Everything checked from here to the next reboot has to come from the kept state, as nothing is
  // mapped again.
  st.Reboot();
  EXPECT_EQ(Mapping('M'), "FS1/APPS:APPS/TOOLS") << "the directory the run left";
  EXPECT_EQ(Mapping('S'), "FS2/DATA:REPORTS");
  EXPECT_EQ(st.Variable("PATH"), "S:.;C:\\DOS");
  EXPECT_EQ(st.Vector(), std::vector<int>({18}));
  // M: is in APPS/TOOLS after the reboot, so the name goes up to APPS and down into WORD, where
  // the first run wrote the file.
  EXPECT_EQ(MapStation::ReadDos("M:..\\WORD\\FIRST.TXT"), "written in the first run");
  ASSERT_TRUE(MapStation::WriteDos("M:SECOND.TXT", "written in the second run"));
  EXPECT_EQ(st.ReadHost("apps/APPS/TOOLS/SECOND.TXT"), "written in the second run");
  st.WriteHost("data/REPORTS/HOST.TXT", "from the host");
  EXPECT_EQ(MapStation::ReadDos("S:HOST.TXT"), "from the host");

  // Deleting the search drive in this run: gone in the next one as well.
  char none = 0;
  // With no letter given, the search position alone selects the drive, and its letter is handed
  // back. S: was mapped through connection 2, yet it is found with connection 1 passed here.
  ASSERT_EQ(NwDriveMap(1, 0xFF, "", NW_MAP_DELETE, 1, &none), 0);
  EXPECT_EQ(none, 'S');
  st.Reboot();
  EXPECT_EQ(Mapping('S'), "<none>");
  EXPECT_EQ(st.Variable("PATH"), "C:\\DOS");
  EXPECT_EQ(st.Vector(), std::vector<int>());
  EXPECT_EQ(Mapping('M'), "FS1/APPS:APPS/TOOLS");
}

}  // namespace
