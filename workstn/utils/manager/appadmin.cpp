#include "workstn/utils/manager/appadmin.h"

#include <cstring>

#include "database/db_loader.h"
#include "database/db_state.h"
#include "database/storage.h"
#include "platform/program_state.h"
#include "winkit/keys.h"
#include "winkit/menus.h"
#include "winkit/screen.h"
#include "winkit/status.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appadmin_colours.h"
#include "workstn/utils/manager/appadmin_dialogs.h"
#include "workstn/utils/manager/appadmin_options.h"
#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

namespace {

constexpr int kVolumeStatusAttr = 0x70;

// The fixed furniture of the bottom row: the help line of menus and
// fields at the left, the Volume Status window at the right.
void open_bottom_row() {
  const int16_t status = WinOpenAuto(24, 0, 24, 53, "status", WIN_SHOWN, 1, 0);
  SetStatusWindow(status);
  volume_status_win = WinOpen(24, 54, 24, 79, nullptr, WIN_SHOWN, 0, 0, 3, ' ');
  if (volume_status_win == -1) TerminalError("Unable to open Volume Status window.  Aborting");
  WinPutsAtAttr(volume_status_win, 0, 0, " F1 to open Volume window", kVolumeStatusAttr);
}

}  // namespace

int appadmin_main(int argc, char** argv) {
  pc::ResetProgramState();
  end_program_when_storage_runs_out();
  menu_mode = 0;
  // The command line is read before the screen is touched, so that its
  // messages stand on a clean terminal.
  if (process_admin_options(argv, argc) != 0) return 1;
  if (help_requested != 0) {
    print_admin_help();
    return 0;
  }

  ScreenInit(0);
  volumes_win_open = 0;
  KeySetFilter(KeyDispatch);
  if (KeyDefine(KEY_F1, toggle_volumes_window, 0) != 0) TerminalError("Can not define F1");
  SetMoveKey(0);

  const int colour = DisplayType() != 0 ? 1 : 0;
  write_admin_schemes(colour);
  MenuRecord* bar = create_admin_menu(colour);
  if (bar == nullptr) TerminalError("Unable to create the menu bar.  Aborting");

  // A database path ends at its first blank. A file that cannot be opened
  // leaves the list empty: the first save creates it.
  if (char* blank = std::strchr(current_path, ' ')) *blank = '\0';
  load_database(current_path);

  open_bottom_row();
  BeepMode(0);

  // Only Quit leaves the program.
  for (;;) MenuRun(bar);
}

}  // namespace appadmin
