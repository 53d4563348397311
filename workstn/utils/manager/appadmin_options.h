// appadmin's command line, current database path and display name.
#pragma once

#include <cstdint>

#include "workstn/utils/manager/appadmin_state.h"

namespace appadmin {

// current_path (appadmin_state.h): the database that is loaded, saved on
// Quit and named in dialogs, at most kPathLength (83) characters;
// help_requested: /? was given.

// Makes the path the current one and derives the display name from it
// (database/db_state.h). false when it is longer than kPathLength: the
// current path stays as it was.
bool set_current_path(const char* path);

// The file-name part of path, as titles show it: after the last backslash,
// else after a drive's "X:", cut at a blank and at 13 characters.
void derive_display_name(const char* path, char out[14]);

// DATAFILE or "APPLFILE.DAT", then the options of the words. 0 when every
// word was accepted; 1 after an unknown flag or an over-long path has been
// reported on standard output.
int16_t process_admin_options(char** words, int count);

void print_admin_help();

}  // namespace appadmin
