// Program-wide state of appadmin that its dialogs share: the application
// being built, what the Volumes window has placed and for which field,
// which windows and key bindings are in force, the Volumes window's panel
// and the command line.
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

// pick_target: what the waiting field takes.
inline constexpr uint16_t PICK_APP_NAME = 1;
inline constexpr uint16_t PICK_VOLUME = 2;  // a volume name or ID, by current_app's kind
inline constexpr uint16_t PICK_POSITION_SERVER = 4;
inline constexpr uint16_t PICK_NETWARE_PAIR = 8;

// The database that is loaded, saved on Quit and named in dialogs: at most
// 83 characters (appadmin_options.h).
inline constexpr int kPathLength = 83;

struct PanelEntry;
struct PanelHeading;

// The whole of appadmin's program-wide state: one struct whose member
// initialisers are the values the program starts with, joined to the
// program's state (platform/program_state.h), which releases the panel's
// tables and makes it afresh. The names the code reads are references
// into it, below.
struct AdminState {
  int16_t entry_mode = ENTRY_ADD;

  // The record that ADD is building (null outside ADD).
  app_record* current_app = nullptr;

  // What the Volumes window placed into the waiting field.
  int16_t pick_placed = 0;    // 1 once an entry was placed
  char pick_text[33] = "";    // volume name, or volume ID as "%6.6lx"
  char pick_server[48] = "";  // Tavix or NetWare server name
  int16_t pick_drive = 0;     // drive number of a placed Tavix volume (its position)
  uint16_t pick_target = 0;

  // 1 while an ADD, EDIT, DELETE or LIST dialog is open.
  int16_t in_dialog = 0;
  // 1 while a dialog waits for the first key of a field.
  int16_t awaiting_first_key = 0;
  // 1 while an application pick list is on the screen.
  int16_t list_mode = 0;

  // The dialog window and its cursor, remembered by the first-key wait
  // (and by the Volumes window) so that the keyboard can return to it.
  int16_t dialog_win = 0;
  int16_t dialog_row = 0;
  int16_t dialog_col = 0;

  // The Volumes window.
  int16_t volumes_win_open = 0;  // 1 while it is on the screen
  int16_t volumes_win = 0;       // its handle, 0 while closed
  int16_t tab_bound = 0;         // 1 while TAB is bound to switch_focus
  int16_t focus_in_dialog = 1;   // 1 keyboard in the dialog, 0 in the panel

  // The row-24 window at the right that says which keys the panel takes.
  int16_t volume_status_win = 0;
  // The Volume Names window while it is open, else 0.
  int16_t vol_names_win = 0;

  // The panel of the Volumes window (appadmin_volwin.h): its volume lines
  // in screen order and its headings (from std::calloc), the Tavix lines
  // at the front, the highlight and the cursor column.
  PanelEntry* panel_entries = nullptr;
  int16_t panel_entry_count = 0;
  PanelHeading* panel_headings = nullptr;
  int16_t panel_heading_count = 0;
  int16_t tavix_entries = 0;
  int16_t panel_entered = 0;
  int16_t panel_sel = 0;
  int16_t panel_col = 1;  // kPanelMarkerCol
  // 1 while the keyboard came into the panel from a first-key wait: only
  // then is there a field that a placed entry goes to.
  int16_t placing_for_wait = 0;
  // What the last NetWare scan of the panel found.
  int16_t netware_scanned = 0;
  uint16_t netware_server_count = 0;
  uint16_t netware_volume_total = 0;

  // The command line (appadmin_options.h).
  char current_path[kPathLength + 1] = "";
  int16_t help_requested = 0;
};
extern AdminState admin_state;

inline int16_t& entry_mode = admin_state.entry_mode;
inline app_record*& current_app = admin_state.current_app;
inline int16_t& pick_placed = admin_state.pick_placed;
inline char (&pick_text)[33] = admin_state.pick_text;
inline char (&pick_server)[48] = admin_state.pick_server;
inline int16_t& pick_drive = admin_state.pick_drive;
inline uint16_t& pick_target = admin_state.pick_target;
inline int16_t& in_dialog = admin_state.in_dialog;
inline int16_t& awaiting_first_key = admin_state.awaiting_first_key;
inline int16_t& list_mode = admin_state.list_mode;
inline int16_t& dialog_win = admin_state.dialog_win;
inline int16_t& dialog_row = admin_state.dialog_row;
inline int16_t& dialog_col = admin_state.dialog_col;
inline int16_t& volumes_win_open = admin_state.volumes_win_open;
inline int16_t& volumes_win = admin_state.volumes_win;
inline int16_t& tab_bound = admin_state.tab_bound;
inline int16_t& focus_in_dialog = admin_state.focus_in_dialog;
inline int16_t& volume_status_win = admin_state.volume_status_win;
inline int16_t& vol_names_win = admin_state.vol_names_win;
inline PanelEntry*& panel_entries = admin_state.panel_entries;
inline int16_t& panel_entry_count = admin_state.panel_entry_count;
inline PanelHeading*& panel_headings = admin_state.panel_headings;
inline int16_t& panel_heading_count = admin_state.panel_heading_count;
inline int16_t& tavix_entries = admin_state.tavix_entries;
inline int16_t& panel_entered = admin_state.panel_entered;
inline int16_t& panel_sel = admin_state.panel_sel;
inline int16_t& panel_col = admin_state.panel_col;
inline int16_t& netware_scanned = admin_state.netware_scanned;
inline uint16_t& netware_server_count = admin_state.netware_server_count;
inline uint16_t& netware_volume_total = admin_state.netware_volume_total;
inline char (&current_path)[kPathLength + 1] = admin_state.current_path;
inline int16_t& help_requested = admin_state.help_requested;

// Key functions bound by the program: F1 opens or closes the Volumes
// window, TAB (while it is open) moves the keyboard between it and the
// dialog. Both return their key to the reader.
int16_t toggle_volumes_window(int16_t key, KeyBinding* binding);
int16_t switch_focus(int16_t key, KeyBinding* binding);

}  // namespace appadmin
