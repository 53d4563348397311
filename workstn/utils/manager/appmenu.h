// appmenu, the user's application menu.
#pragma once

namespace appmenu {

// The program as DOS starts it: argv[0] is its DOS path. Returns the exit
// status.
int appmenu_main(int argc, char** argv);

}  // namespace appmenu
