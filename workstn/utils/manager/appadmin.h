// appadmin, the administrator's Application Manager.
#pragma once

namespace appadmin {

// The program as DOS starts it: argv[0] is its DOS path. Returns the exit
// status.
int appadmin_main(int argc, char** argv);

}  // namespace appadmin
