/*
 * Runs ClinkRun twice: the first run leaves the counts, which size VolumeTable, and the second
 * runs with that table in place. On success the table stays allocated after the return.
 */
#include "database/tavix_query.h"

#include <cstdlib>

#include "database/app_list.h"
#include "winkit/screen.h"
#include "winkit/window.h"
#include "workstn/cdlib/clnk_lib.h"

int16_t query_tavix_servers() {
  const int16_t w = WinOpen(3, 55, 8, 79, nullptr, WIN_BORDER | WIN_SHOWN, 0, 0, 3, ' ');
  if (w == -1) TerminalError("Unable to open msg window.  Aborting");
  PutsAt(1, 6, "Looking For", AttrDefault);
  PutsAt(2, 5, "Tavix Servers", AttrDefault);

  int16_t result = 0;
  if (ClinkRun(0, nullptr, 0, 1) == 0 && ServerCount != 0 && VolumeCount != 0) {
    VolumeTable = static_cast<ClinkVolume*>(alloc_or_die(VolumeCount, sizeof(ClinkVolume)));
    if (ClinkRun(0, nullptr, 0, 1) == 0) {
      result = 1;
    } else {
      // A table from a failed second run must not outlive it.
      std::free(static_cast<ClinkVolume*>(VolumeTable));
      VolumeTable = nullptr;
    }
  }
  WinClose(w);
  return result;
}
