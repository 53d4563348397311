// The application pick list shared by both programs: one row per
// application of the list, a marker on the highlighted row and, in appmenu,
// the highlighted application's note on a line of its own.
#pragma once

#include <cstdint>

#include "database/list_state.h"

// pick_row and pick_top (list_state.h): the highlighted row and the first row
// of its 19-row page, kept from one call to the next (appadmin resumes on
// them).
//
// multi_select_mode (appadmin's copy dialog): every row starts selected,
// Space flips a row, Enter returns 4. pick_marks then holds app_count + 1
// words, 0 for a selected row and 1 for a deselected one; it is allocated
// by pick_application and belongs to the caller afterwards.

// Writes one row per application into the current window: the name at
// column 5, and in multi-select mode "*" at column 3.
void fill_application_rows();

// Runs the pick list in window w. resume 1 starts from the kept row;
// browse 1 starts at row 0 and makes Enter and Escape return -1. Returns
// the chosen row (0 = first), -1 when left, or 4 in multi-select mode.
int16_t pick_application(int16_t w, int16_t resume, int16_t browse);
