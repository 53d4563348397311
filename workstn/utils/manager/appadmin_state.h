// Program-wide state of appadmin that its dialogs share: the application
// being built, what the Volumes window has placed and for which field, and
// which windows and key bindings are in force.
#pragma once

#include <cstdint>

#include "database/app_record.h"
#include "winkit/keys.h"

namespace appadmin {

// entry_mode: how the fields of the application editor start.
inline constexpr int16_t ENTRY_EDIT = 0;  // from the record being edited
inline constexpr int16_t ENTRY_ADD = 1;   // blank; the Volumes window may place entries
// During an edit whose volume reference kind was changed: blank, typed.
inline constexpr int16_t ENTRY_KIND_CHANGED = 2;
extern int16_t entry_mode;

// The record that ADD is building (null outside ADD).
extern app_record* current_app;

// What the Volumes window placed into the waiting field.
extern int16_t pick_placed;   // 1 once an entry was placed
extern char pick_text[33];    // volume name, or volume ID as "%6.6lx"
extern char pick_server[48];  // Tavix or NetWare server name
extern int16_t pick_drive;    // drive number of a placed Tavix volume (its position)

// pick_target: what the waiting field takes.
inline constexpr uint16_t PICK_APP_NAME = 1;
inline constexpr uint16_t PICK_VOLUME = 2;  // a volume name or ID, by current_app's kind
inline constexpr uint16_t PICK_POSITION_SERVER = 4;
inline constexpr uint16_t PICK_NETWARE_PAIR = 8;
extern uint16_t pick_target;

// 1 while an ADD, EDIT, DELETE or LIST dialog is open.
extern int16_t in_dialog;
// 1 while a dialog waits for the first key of a field.
extern int16_t awaiting_first_key;
// 1 while an application pick list is on the screen.
extern int16_t list_mode;

// The dialog window and its cursor, remembered by the first-key wait (and
// by the Volumes window) so that the keyboard can return to it.
extern int16_t dialog_win;
extern int16_t dialog_row;
extern int16_t dialog_col;

// The Volumes window.
extern int16_t volumes_win_open;  // 1 while it is on the screen
extern int16_t volumes_win;       // its handle, 0 while closed
extern int16_t tab_bound;         // 1 while TAB is bound to switch_focus
extern int16_t focus_in_dialog;   // 1 keyboard in the dialog, 0 in the panel

// The row-24 window at the right that says which keys the panel takes.
extern int16_t volume_status_win;
// The Volume Names window while it is open, else 0.
extern int16_t vol_names_win;

// Key functions bound by the program: F1 opens or closes the Volumes
// window, TAB (while it is open) moves the keyboard between it and the
// dialog. Both return their key to the reader.
int16_t toggle_volumes_window(int16_t key, KeyBinding* binding);
int16_t switch_focus(int16_t key, KeyBinding* binding);

// Every value above back to its start-up value.
void reset_admin_state();

}  // namespace appadmin
