// Mapping a NetWare application's drives, with the lines at the end of the
// batch file that give every drive its old mapping back.

#include <cstdio>
#include <string>

#include "netware/drive_map.h"
#include "netware/nwconnect.h"
#include "netware/nwshell.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_menu.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appmenu {

namespace {

constexpr const char* kMessageFailure = "Unable to open message window.  Aborting";

// Maps drive letter to the volume of the named server: 0, or a code.
int16_t map_one(char letter, const std::string& server, const std::string& volume) {
  uint16_t connection = 0;
  if (NwFindConnection(server.c_str(), &connection) != 0) return -1;
  const std::string path = volume + ":";
  char drive = letter;
  return static_cast<int16_t>(NwDriveMap(connection, 0xFF, path.c_str(), 1, 0, &drive));
}

void show_mappings(int16_t n) {
  const int16_t w =
      WinOpen(1, 1, 2 * n + 5, 78, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CONTROL, 0, 0, 1, ' ');
  if (w == -1) TerminalError(kMessageFailure);
  PutsAt(1, 4, "The following mapping has been done:", AttrDefault);
  for (int16_t i = 0; i < n; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "map %c:=%s\\%s:", settings.first_mapped_drive + i,
                  without_trailing_blanks(current_application->pairs[i].server).c_str(),
                  without_trailing_blanks(current_application->pairs[i].volume).c_str());
    PutsAt(2 * i + 3, 4, line, AttrDefault);
  }
  KeyGet();
  WinClose(w);
}

}  // namespace

int16_t map_netware_drives(int16_t n) {
  BatchFile batch = write_batch_file();
  if (settings.first_mapped_drive == 0) {
    settings.first_mapped_drive = static_cast<char>('A' + NwLocalDrives());
  }
  for (int16_t i = 0; i < n; ++i) {
    const char letter = static_cast<char>(settings.first_mapped_drive + i);
    char previous[NW_DRIVE_PATH_SIZE] = "";
    const bool had_mapping = NwDrivePath(static_cast<uint8_t>(letter - 'A'), previous) == 0;
    const map_pair& pair = current_application->pairs[i];
    // Letters after Z are drives 26 to 31 of the NetWare shell; the
    // mapping itself refuses what lies beyond.
    const int16_t result =
        map_one(letter, without_trailing_blanks(pair.server), without_trailing_blanks(pair.volume));
    if (result != 0) {
      const int16_t w =
          WinOpen(7, 1, 11, 50, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CONTROL, 0, 0, 1, ' ');
      if (w == -1) TerminalError(kMessageFailure);
      char line[64];
      std::snprintf(line, sizeof line, "The mapping of drive %c could not be done.", letter);
      PutsAt(1, 4, line, AttrDefault);
      KeyGet();
      batch_close(batch);
      WinCloseAll(1);
      restore_normal_cursor();
      return 4;
    }
    // A drive that had no mapping before gets none back: deleting the new
    // one leaves it as it was.
    char lines[NW_DRIVE_PATH_SIZE + 64];
    if (had_mapping) {
      std::snprintf(lines, sizeof lines, "\nECHO OFF\nmap del %c:\nmap %c:=%s", letter, letter,
                    previous);
    } else {
      std::snprintf(lines, sizeof lines, "\nECHO OFF\nmap del %c:", letter);
    }
    batch_write(batch, lines);
  }
  batch_close(batch);
  if (settings.show_mapping_message != 0) show_mappings(n);
  return 0;
}

}  // namespace appmenu
