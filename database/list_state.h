// The application list's and the pick list's program-wide state: one
// struct whose member initialisers are the values a program starts with,
// joined to the program's state (platform/program_state.h), which frees
// the list's records and makes it afresh. The names the code reads
// (app_list, app_count, pick_row, ...) are references into it.
#pragma once

#include <cstdint>

#include "database/db_state.h"

struct app_record;

struct ListState {
  // The application list (app_list.h): its head, in name order, and its
  // length.
  app_record* app_list = nullptr;
  int16_t app_count = 0;

  // The pick list (pick_list.h): the highlighted row and the first row of
  // its page, multi-select mode and its marks.
  int16_t pick_row = 0;
  int16_t pick_top = 0;
  int16_t multi_select_mode = 0;
  int16_t* pick_marks = nullptr;
};
extern ListState list_state;

inline app_record*& app_list = list_state.app_list;
inline int16_t& app_count = list_state.app_count;
inline int16_t& pick_row = list_state.pick_row;
inline int16_t& pick_top = list_state.pick_top;
inline int16_t& multi_select_mode = list_state.multi_select_mode;
inline int16_t*& pick_marks = list_state.pick_marks;
