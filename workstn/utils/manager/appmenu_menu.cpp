/*
 * Decides what can be offered, shows the pick list and prepares the chosen application.
 * application_menu first finds out which networks answer, filters app_list by the result, and only
 * then draws its windows and lets the user pick. The choice goes into current_application, which
 * both launch and the window over the chosen row read. A window that cannot be opened or a failed
 * drive mapping ends the program instead of returning to the caller.
 */
#include "workstn/utils/manager/appmenu_menu.h"

#include "database/app_list.h"
#include "database/db_state.h"
#include "database/pick_list.h"
#include "database/tavix_query.h"
#include "netware/servers.h"
#include "platform/crt.h"
#include "platform/machine.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appmenu_launch.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appmenu {

namespace {

constexpr const char* kTitleLine = "Tavix CD-ROM Network  -  Application Menu";

int16_t open_or_die(int top, int left, int bottom, int right, const char* title, unsigned flags,
                    int rows, int cols, int scheme, const char* failure) {
  const int16_t w = WinOpen(top, left, bottom, right, title, flags, rows, cols, scheme, ' ');
  if (w == -1) TerminalError(failure);
  return w;
}

// The warning shown in batch mode when the Tavix servers answer but DOS
// has no CD-ROM drive to reach them through.
void warn_no_cd_extensions() {
  const int16_t w = open_or_die(7, 6, 12, 76, nullptr, WIN_BORDER | WIN_SHOWN | WIN_CONTROL, 0, 0,
                                1, "Unable to open message window.  Aborting");
  PutsAt(1, 3, "CD ROM Extensions is not installed.", AttrDefault);
  PutsAt(2, 3, "Hit any key to continue, ESC to quit.", AttrDefault);
  // ESC leaves with status 2, which keeps the user's own exit apart from the errors that end with
  // 4.
  if (KeyGet() == KEY_ESC) crt::exit(2);
  WinClose(w);
}

// The chosen application's name over its row of the pick list, where the
// hardware cursor stands, while the launch works.
int16_t show_chosen_name() {
  // BIOS interrupt 10h, function 03h, gives the cursor row in DH and the column in DL. This must
  // run before anything moves the cursor off the chosen row.
  pc::Regs r;
  r.ax = 0x0300;
  r.bx = 0;
  pc::Int86(0x10, r);
  const int row = r.dh();
  const int col = r.dl();
  // With the cursor at column 12, the window covers columns 15 to 48.
  const int16_t w = open_or_die(row, col + 3, row, col + 36, nullptr, WIN_SHOWN, 0, 0, 3,
                                "Unable to open chosen application window.  Aborting");
  PutsAt(1, 1, current_application->name, AttrDefault);
  return w;
}

}  // namespace

void launch() {
  if (current_application->entry_count == 0) {
    BatchFile batch = write_batch_file();
    batch_close(batch);
  } else if (current_application->map_type == 0) {
    // mount_cd_volumes writes the batch file itself once the mount succeeds. With escape_disabled
    // set it returns 0 even after a failed mount, having removed menufile, so control still goes
    // on to the drive letter.
    if (mount_cd_volumes(current_application->entry_count) != 0) crt::exit(4);
    publish_cd_letter();
  } else {
    if (map_netware_drives(current_application->entry_count) != 0) crt::exit(4);
    const char letter[2] = {settings.first_mapped_drive, '\0'};
    set_parent_variable("drvLetter", letter);
  }
}

void restore_normal_cursor() {
  pc::Regs r;
  r.ax = 0x0100;
  // CH holds the cursor's first scan line, 6, and CL its last, 7.
  r.cx = 0x0607;
  pc::Int86(0x10, r);
}

void discover_reachable() {
  netware_reachable = 0;
  if (settings.netware_access != 0) {
    uint16_t volumes = 0;
    // Results other than 1 become 0, as filter_accessible tests for exactly 1.
    netware_reachable = FindFileServers(&volumes, &file_server_count) == 1 ? 1 : 0;
  }
  tavix_reachable = 0;
  if (settings.tavix_access != 0) {
    tavix_reachable = query_tavix_servers();
    if (tavix_reachable == 1 && batch_mode != 0 && settings.warn_no_cd_extensions != 0 &&
        mscdex_present() == 0) {
      warn_no_cd_extensions();
    }
  }
}

void application_menu() {
  discover_reachable();
  filter_accessible(tavix_reachable, netware_reachable, settings.keep_general_scripts);
  if (app_list == nullptr) {
    WinCloseAll(1);
    restore_normal_cursor();
    crt::printf("\n\n\nNo accessible applications in the database.\n\n");
    crt::exit(4);
  }

  open_or_die(0, 1, 0, 78, nullptr, WIN_SHOWN, 0, 0, 2, "Unable to open commandWin.  Aborting");
  PutsAt(0, 4, kTitleLine, AttrDefault);
  const int16_t help = open_or_die(24, 1, 24, 78, nullptr, WIN_SHOWN, 1, 80, 2,
                                   "Unable to open commandWin1.  Aborting");
  if (escape_disabled != 0) {
    PutsAt(0, 7, "Up arrow   Down arrow   Page Up   Page Down   Home   End", AttrDefault);
  } else {
    PutsAt(0, 4, "Up arrow   Down arrow   Page Up   Page Down   Home   End   (Esc to Exit)",
           AttrDefault);
  }
  const int16_t pick =
      open_or_die(2, 12, 20, 55, " Choose an Application to run ", WIN_BORDER | WIN_CURSOR,
                  app_count + 4, 47, 2, "Unable to open choose_application window.  Aborting");
  restore_normal_cursor();
  // The rows are written while the window is hidden, so the list appears already filled.
  WinHide(pick);
  fill_application_rows();
  WinShow(pick);

  // A row of -1 means nothing was chosen: the windows close and the program ends with status 0,
  // without a launch.
  const int16_t row = pick_application(pick, 0, 0);
  if (row != -1) {
    // The row counts within the filtered list, so app_list must not change between filling the
    // rows and this lookup.
    current_application = app_at(row, app_list);
    const int16_t chosen = show_chosen_name();
    launch();
    WinClose(chosen);
  }
  WinClose(pick);
  WinClose(help);
}

}  // namespace appmenu
