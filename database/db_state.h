// The program-wide settings that the database module shares with the
// programs and the libraries below them (database_core): one struct whose
// member initialisers are the values a program starts with, joined to the
// program's state (platform/program_state.h). The names the code reads are
// references into it. The application list and the pick list keep theirs
// in list_state.h.
#pragma once

#include <cstdint>

struct DatabaseState {
  // 1 in appmenu, 0 in appadmin (which sets it before anything else runs).
  // The loader, the pick list and the server browser read it.
  int16_t menu_mode = 1;

  // The file-name part of the current database path, at most 13
  // characters (appadmin; empty in appmenu). Shown in window titles.
  char database_display_name[14] = "";

  // appadmin's modified flag: 1 once the in-memory list differs from the
  // file. The loader sets it after a conversion that appadmin will save.
  int16_t database_modified = 0;

  // appmenu's batch mode (/B) and Escape disabled (/C): the pick list
  // reads them. Both stay 0 in appadmin.
  int16_t batch_mode = 0;
  int16_t escape_disabled = 0;
};
extern DatabaseState database_state;

inline int16_t& menu_mode = database_state.menu_mode;
inline char (&database_display_name)[14] = database_state.database_display_name;
inline int16_t& database_modified = database_state.database_modified;
inline int16_t& batch_mode = database_state.batch_mode;
inline int16_t& escape_disabled = database_state.escape_disabled;
