/*
 * Runs the menu program in a fixed order: screen and colours, options, database, then the menu
 * itself. Bad options or a database that cannot be loaded give status 4, and the menu can also
 * exit directly from deeper calls.
 */
#include "workstn/utils/manager/appmenu.h"

#include "database/db_loader.h"
#include "database/storage.h"
#include "platform/crt.h"
#include "platform/program_state.h"
#include "winkit/keys.h"
#include "winkit/screen.h"
#include "winkit/window.h"
#include "workstn/utils/manager/appmenu_colours.h"
#include "workstn/utils/manager/appmenu_menu.h"
#include "workstn/utils/manager/appmenu_menu_styles.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appmenu {

int appmenu_main(int argc, char** argv) {
  pc::ResetProgramState();
  end_program_when_storage_runs_out();
  ScreenInit(0);
  write_colour_schemes();
  create_menus();
  init_settings();
  if (process_options(argv, argc) != 0) return 4;
  // Help returns before load_database, so a missing database does not turn it into an error.
  if (settings.help_requested != 0) {
    print_help();
    return 0;
  }
  if (load_database(settings.database_path.c_str()) == -1) {
    WinCloseAll(1);
    crt::printf("\n\n\nQVX9001:ERROR  Unable to Locate the DataBase.\n");
    return 4;
  }
  BeepMode(1);
  application_menu();
  WinCloseAll(1);
  restore_normal_cursor();
  return 0;
}

}  // namespace appmenu
