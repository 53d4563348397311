#include "workstn/utils/manager/appadmin_state.h"

#include <cstring>

namespace appadmin {

int16_t entry_mode = ENTRY_ADD;
app_record* current_app = nullptr;
int16_t pick_placed = 0;
char pick_text[33] = "";
char pick_server[48] = "";
int16_t pick_drive = 0;
uint16_t pick_target = 0;
int16_t in_dialog = 0;
int16_t awaiting_first_key = 0;
int16_t list_mode = 0;
int16_t dialog_win = 0;
int16_t dialog_row = 0;
int16_t dialog_col = 0;
int16_t volumes_win_open = 0;
int16_t volumes_win = 0;
int16_t tab_bound = 0;
int16_t focus_in_dialog = 1;
int16_t volume_status_win = 0;
int16_t vol_names_win = 0;

void reset_admin_state() {
  entry_mode = ENTRY_ADD;
  current_app = nullptr;
  pick_placed = 0;
  std::memset(pick_text, 0, sizeof pick_text);
  std::memset(pick_server, 0, sizeof pick_server);
  pick_drive = 0;
  pick_target = 0;
  in_dialog = 0;
  awaiting_first_key = 0;
  list_mode = 0;
  dialog_win = 0;
  dialog_row = 0;
  dialog_col = 0;
  volumes_win_open = 0;
  volumes_win = 0;
  tab_bound = 0;
  focus_in_dialog = 1;
  volume_status_win = 0;
  vol_names_win = 0;
}

}  // namespace appadmin
