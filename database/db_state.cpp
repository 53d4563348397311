#include "database/db_state.h"

int16_t menu_mode = 1;
char database_display_name[14] = "";
int16_t database_modified = 0;
int16_t batch_mode = 0;
int16_t escape_disabled = 0;
