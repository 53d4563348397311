#include "workstn/utils/manager/appmenu.h"

#include "platform/crt.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appmenu {

int appmenu_main(int argc, char** argv) {
  init_settings();
  if (process_options(argv, argc) != 0) return 4;
  if (settings.help_requested != 0) {
    print_help();
    return 0;
  }
  crt::printf("appmenu: the application menu is not available in this build yet.\n");
  return 1;
}

}  // namespace appmenu
