// appmenu's program-wide state: one struct whose member initialisers are
// the values the program starts with, joined to the program's state
// (platform/program_state.h). The names the code reads are references
// into it.
#pragma once

#include <cstdint>
#include <string>

#include "database/app_record.h"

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

struct AppmenuState {
  Settings settings;  // the command line's and DATAFILE's (appmenu_options.h)
  // The application chosen in the pick list.
  app_record* current_application = nullptr;
  // What the menu found reachable at start: 1 yes, 0 no.
  int16_t netware_reachable = 0;
  int16_t tavix_reachable = 0;
  // Entries of FileServerTable from the last successful search.
  uint16_t file_server_count = 0;
  // The Tavix device name handed to DrvSetName, which keeps the pointer.
  char tavix_device[16] = "";
};
extern AppmenuState appmenu_state;

inline Settings& settings = appmenu_state.settings;
inline app_record*& current_application = appmenu_state.current_application;
inline int16_t& netware_reachable = appmenu_state.netware_reachable;
inline int16_t& tavix_reachable = appmenu_state.tavix_reachable;
inline uint16_t& file_server_count = appmenu_state.file_server_count;

}  // namespace appmenu
