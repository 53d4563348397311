// Program-wide state that the database module shares with the programs.
#pragma once

#include <cstdint>

// 1 in appmenu, 0 in appadmin (which sets it before anything else runs).
// The loader, the pick list and the server browser read it.
extern int16_t menu_mode;

// The file-name part of the current database path, at most 13 characters
// (appadmin; empty in appmenu). Shown in window titles.
extern char database_display_name[14];

// appadmin's modified flag: 1 once the in-memory list differs from the
// file. The loader sets it after a conversion that appadmin will save.
extern int16_t database_modified;

// appmenu's batch mode (/B) and Escape disabled (/C): the pick list reads
// them. Both stay 0 in appadmin.
extern int16_t batch_mode;
extern int16_t escape_disabled;
