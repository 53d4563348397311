// appmenu's settings and its command line.
#pragma once

#include <cstdint>
#include <string>

namespace appmenu {

// Batch mode (/B) and Escape disabled (/C) are program-wide flags of the
// database module (database/db_state.h), which the pick list reads.
struct Settings {
  std::string database_path;          // DATAFILE, else "APPLFILE.DAT"; /F:
  std::string temp_directory;         // where the batch file goes; /T:
  char first_mapped_drive = 0;        // 'A'-'Z', or 0 for none; /D:
  int16_t show_mapping_message = 0;   // /M
  int16_t netware_access = 1;         // /N clears
  int16_t tavix_access = 1;           // /O clears
  int16_t warn_no_cd_extensions = 1;  // /A clears
  int16_t keep_general_scripts = 0;   // /S
  int16_t dismount_other_cds = 1;     // /X clears
  int16_t help_requested = 0;         // /?
};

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
