// appmenu's settings and its command line.
#pragma once

#include <cstdint>
#include <string>

#include "workstn/utils/manager/appmenu_state.h"

namespace appmenu {

// The program's settings are appmenu_state.settings (appmenu_state.h),
// read as `settings`.

// Puts every setting at its initial value, the database path from the
// environment variable DATAFILE.
void init_settings();

// Applies the options of the command-line words in order. 0 when every
// word was accepted; 1 as soon as a bad option has been reported on
// standard output (the words after it are not looked at).
int16_t process_options(char** words, int count);

// The help text of the command line, on standard output.
void print_help();

}  // namespace appmenu
