// appmenu's program-wide state: one struct whose member initialisers are
// the values the program starts with, joined to the program's state
// (platform/program_state.h). The names the code reads are references
// into it.
#pragma once

#include <cstdint>

#include "database/app_record.h"
#include "workstn/utils/manager/appmenu_options.h"

namespace appmenu {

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
